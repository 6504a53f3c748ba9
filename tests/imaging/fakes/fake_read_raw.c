/* A stand-in RAW converter: logs its arguments to $VX_FAKE_RAW_LOG, writes a flat PPM (6 x 4, or 3 x 2 at
   half size) and answers $VX_FAKE_RAW_RESULT (0 when unset). Built without the entry point as well. */
#include <stdio.h>
#include <stdlib.h>

#ifndef VX_FAKE_NO_ENTRY
__attribute__((visibility("default"))) int read_raw(const char* in, const char* out, int ahd, int half, int autoWB,
                                                    int cameraWB, int quick, float gamma, float brightness, float red,
                                                    float green, float blue) {
    const char* log = getenv("VX_FAKE_RAW_LOG");
    const char* result = getenv("VX_FAKE_RAW_RESULT");
    const int w = half ? 3 : 6, h = half ? 2 : 4;
    FILE* f;
    int i;
    if (log && (f = fopen(log, "a"))) {
        fprintf(f, "%s|%s|%d %d %d %d %d %g %g %g %g %g\n", in, out, ahd, half, autoWB, cameraWB, quick, gamma,
                brightness, red, green, blue);
        fclose(f);
    }
    if ((f = fopen(out, "wb"))) {
        fprintf(f, "P6\n%d %d\n255\n", w, h);
        for (i = 0; i < w * h; ++i) fputc(200, f), fputc(100, f), fputc(50, f);
        fclose(f);
    }
    return result ? atoi(result) : 0;
}
#else
__attribute__((visibility("default"))) int not_read_raw(void) { return 0; }
#endif
