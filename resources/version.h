// The program's version, in this one place: the version record, the
// manifest (made from resources/stedlite.manifest.in by CMake) and the
// release archive's name all take it from here.
#ifndef STEDLITE_VERSION_H
#define STEDLITE_VERSION_H

#define STEDLITE_VERSION_BIN  1, 0, 0, 0

#define STEDLITE_VERSION_TEXT_(...) #__VA_ARGS__
#define STEDLITE_VERSION_TEXT(...)  STEDLITE_VERSION_TEXT_(__VA_ARGS__)
#define STEDLITE_VERSION_STR  STEDLITE_VERSION_TEXT(STEDLITE_VERSION_BIN)

#endif
