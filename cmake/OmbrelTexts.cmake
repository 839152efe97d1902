# The texts a folder's code shows (error boxes, menus, dialogs) are written
# once, in UTF-8, in <folder>/texts.txt. The build converts each table to the
# Shift-JIS constants the engine uses, in <build>/generated/<folder>/texts.h,
# which code includes as "<folder>/texts.h".
add_executable(ombrel_text_table ${CMAKE_SOURCE_DIR}/cmake/text_table.cpp)
# A tool the build runs: without the sanitizers and fuzzer coverage of the tree.
set_property(TARGET ombrel_text_table PROPERTY COMPILE_OPTIONS -Wall -Wextra)
set_property(TARGET ombrel_text_table PROPERTY LINK_OPTIONS "")
set(OMBREL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

# Adds the tables of the named folders to `target` (called where the target is
# made) and lets it and its users include the headers.
function(ombrel_text_tables target)
  foreach(dir ${ARGN})
    set(table ${CMAKE_SOURCE_DIR}/${dir}/texts.txt)
    if(EXISTS ${table})
      set(header ${OMBREL_GENERATED_DIR}/${dir}/texts.h)
      add_custom_command(OUTPUT ${header}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${OMBREL_GENERATED_DIR}/${dir}
        COMMAND ombrel_text_table ${table} ${header}
        DEPENDS ombrel_text_table ${table}
        COMMENT "Writing ${dir}/texts.txt as Shift-JIS" VERBATIM)
      target_sources(${target} PRIVATE ${header})
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${OMBREL_GENERATED_DIR})
endfunction()
