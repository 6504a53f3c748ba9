#pragma once
// Qt's font set-up keeps a fontconfig cache for the life of the process; LeakSanitizer reports it at exit.
// Use the macro once in a test program that creates widgets.
#define VX_LSAN_SUPPRESS_FONTCONFIG() \
    extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
