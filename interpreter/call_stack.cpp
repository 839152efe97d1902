// Storage of the call stack; the commands that push and pop it check its
// bounds themselves with their own messages.
#include "interpreter/call_stack.h"

CallStack callStack;
