// The stack probe that the compiler calls in every function whose locals take more than a page
// (4 KB), where probes are on. Windows grows a thread's stack one guard page at a time, so such
// a function must touch each new page in order, from the top down, before it moves the stack
// pointer past them. The shipped code is built without probes (they would rule out pushed
// arguments) and refuses such frames at the build, so it never calls this; code built with
// probes links it from here.
// Takes the frame size in eax; changes no register and leaves the stack pointer to the caller.
// The C run-time's support library would otherwise supply it.
__asm__(
    ".text\n"
    ".globl ___chkstk_ms\n"
    "___chkstk_ms:\n"
    "  pushl %ecx\n"
    "  pushl %eax\n"
    "  leal 12(%esp), %ecx\n"  // the caller's stack pointer before the call
    "1:\n"
    "  cmpl $0x1000, %eax\n"
    "  jb 2f\n"
    "  subl $0x1000, %ecx\n"
    "  orl $0, (%ecx)\n"
    "  subl $0x1000, %eax\n"
    "  jmp 1b\n"
    "2:\n"
    "  subl %eax, %ecx\n"
    "  orl $0, (%ecx)\n"
    "  popl %eax\n"
    "  popl %ecx\n"
    "  ret\n");
