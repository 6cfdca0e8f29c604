// What the Windows program does on an uncaught exception: abort, as it would anyway,
// without first printing why. A GUI program has no console to print to, and libstdc++'s
// own verbose handler brings the C++ name demangler with it (about 45 KB of the file).
// Defined here, the library's version is never linked in.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
