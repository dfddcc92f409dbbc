// A function of a system DLL looked up at run time: the calls newer than
// the oldest systems the program starts on are never imported.
#ifndef STEDLITE_LOOKUP_H
#define STEDLITE_LOOKUP_H

#include <windows.h>

// GetProcAddress's result as the function type it really has (through the
// generic function type, which any function pointer may be cast to and
// from); NULL when the module does not have it.
template <typename Proc>
Proc LookUp(HMODULE module, const char* name)
{
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

#endif
