// The program's version, in this one place: a new version is this one edit.
// The version record takes it from here; the manifest, the About box's title
// and the release archive's name take it through the one reader of this
// file, cmake/version.cmake.
#ifndef STEDLITE_VERSION_H
#define STEDLITE_VERSION_H

#define STEDLITE_VERSION_BIN 1, 0, 0, 0

#define STEDLITE_VERSION_TEXT_(...) #__VA_ARGS__
#define STEDLITE_VERSION_TEXT(...)  STEDLITE_VERSION_TEXT_(__VA_ARGS__)
#define STEDLITE_VERSION_STR        STEDLITE_VERSION_TEXT(STEDLITE_VERSION_BIN)

#endif
