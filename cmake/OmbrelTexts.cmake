# The texts a folder's code shows (error boxes, menus, dialogs) are written
# once, in UTF-8, in <folder>/texts.txt. The build converts each table to the
# Shift-JIS constants the engine uses, in <build>/generated/<folder>/texts.h,
# which code includes as "<folder>/texts.h".
add_executable(ombrel_text_table ${CMAKE_SOURCE_DIR}/cmake/text_table.cpp)
# A tool the build runs: without the sanitizers and fuzzer coverage of the tree.
set_property(TARGET ombrel_text_table PROPERTY COMPILE_OPTIONS -Wall -Wextra)
set_property(TARGET ombrel_text_table PROPERTY LINK_OPTIONS "")
set(OMBREL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

# Writes the tables of the named folders, all under the one target
# ombrel_texts: a header of one folder is included by the code of others
# (textwindow/input_dialog.h includes platform/texts.h).
function(ombrel_text_tables)
  set(headers "")
  foreach(dir ${ARGN})
    set(table ${CMAKE_SOURCE_DIR}/${dir}/texts.txt)
    if(EXISTS ${table})
      set(header ${OMBREL_GENERATED_DIR}/${dir}/texts.h)
      add_custom_command(OUTPUT ${header}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${OMBREL_GENERATED_DIR}/${dir}
        COMMAND ombrel_text_table ${table} ${header}
        DEPENDS ombrel_text_table ${table}
        COMMENT "Writing ${dir}/texts.txt as Shift-JIS" VERBATIM)
      list(APPEND headers ${header})
    endif()
  endforeach()
  add_custom_target(ombrel_texts DEPENDS ${headers})
endfunction()

# Lets `target` and its users include the headers, each object compiled only
# once every header is written.
function(ombrel_use_text_tables target)
  add_dependencies(${target} ombrel_texts)
  target_include_directories(${target} PUBLIC ${OMBREL_GENERATED_DIR})
endfunction()
