// What std::terminate does inside the DLL. The toolchain's default handler
// writes the pending exception's demangled type to standard error before it
// aborts; the processes that load this DLL are GUI programs without one, and
// that handler brings the whole C++ demangler (about 46 KB) into the DLL.
// Every export catches everything, so this runs only on a fault of our own.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
