// One entry point per function of lazy_codec_symbols.def. Each jumps through
// its own slot; the slot first leads to the common resolver, which opens the
// libraries, stores the real address in the slot and goes on to it with the
// caller's arguments untouched.
#if defined(__x86_64__) && defined(__ELF__)

// Slot, then the function's name: the record LazyCodecResolve reads.
#define LAZY_CODEC_FUNCTION(name)            \
  .text;                                     \
  .globl name;                               \
  .type name, @function;                     \
name:                                        \
  jmp *name##_lazyRecord(%rip);              \
name##_lazyResolve:                          \
  lea name##_lazyRecord(%rip), %r11;         \
  jmp LazyCodecTrampoline;                   \
  .size name, . - name;                      \
  .data;                                     \
  .balign 8;                                 \
name##_lazyRecord:                           \
  .quad name##_lazyResolve;                  \
  .quad name##_lazyName;                     \
  .section .rodata.str1.1, "aMS", @progbits, 1; \
name##_lazyName:                             \
  .asciz #name;

#include "platform/lazy_codec_symbols.def"

  .text
  .type LazyCodecTrampoline, @function
// The argument registers (and %al of variadic calls) survive the resolver.
LazyCodecTrampoline:
  push %rdi
  push %rsi
  push %rdx
  push %rcx
  push %r8
  push %r9
  push %rax
  push %r11
  sub $136, %rsp
  movdqu %xmm0, 0(%rsp)
  movdqu %xmm1, 16(%rsp)
  movdqu %xmm2, 32(%rsp)
  movdqu %xmm3, 48(%rsp)
  movdqu %xmm4, 64(%rsp)
  movdqu %xmm5, 80(%rsp)
  movdqu %xmm6, 96(%rsp)
  movdqu %xmm7, 112(%rsp)
  mov %r11, %rdi
  call LazyCodecResolve@PLT
  mov %rax, 136(%rsp)
  movdqu 0(%rsp), %xmm0
  movdqu 16(%rsp), %xmm1
  movdqu 32(%rsp), %xmm2
  movdqu 48(%rsp), %xmm3
  movdqu 64(%rsp), %xmm4
  movdqu 80(%rsp), %xmm5
  movdqu 96(%rsp), %xmm6
  movdqu 112(%rsp), %xmm7
  add $136, %rsp
  pop %r11
  pop %rax
  pop %r9
  pop %r8
  pop %rcx
  pop %rdx
  pop %rsi
  pop %rdi
  jmp *%r11
  .size LazyCodecTrampoline, . - LazyCodecTrampoline

#endif

  .section .note.GNU-stack, "", @progbits
