/*
 * Feeds TJpegProgressMonitor hand-made pass records and a clock the test controls, then checks
 * which calls lead to a report. The monitor keeps the time, percentage and row between calls, so
 * the order of the OnPass calls is part of each test. Reports are collected as Seen records
 * through the callback.
 */
#include "imaging/jpeg_progress.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx {
namespace {

struct Seen {
    int percent;
    bool redraw;
    JpegProgressBand band;
};

// Fields not set here stay zero; decoding = 1 is what makes the monitor compute a band of rows.
vx_jpeg_pass Decoding(long counter, long limit, int completed, int total, unsigned row, unsigned width = 640,
                      unsigned height = 480) {
    vx_jpeg_pass p{};
    p.pass_counter = counter;
    p.pass_limit = limit;
    p.completed_passes = completed;
    p.total_passes = total;
    p.decoding = 1;
    p.output_scanline = row;
    p.output_width = width;
    p.output_height = height;
    return p;
}

TEST(JpegProgress, ReportsAtMostEvery500MsWithTheRowsDecodedSince) {
    int64_t now = 0;
    std::vector<Seen> seen;
    TJpegProgressMonitor monitor(
        [&](int pc, bool redraw, const JpegProgressBand& b) {
            seen.push_back({pc, redraw, b});
        },
        [&] { return now; });
    monitor.OnPass(Decoding(10, 100, 0, 1, 48));  // the first call only starts the clock
    now = 499;
    monitor.OnPass(Decoding(20, 100, 0, 1, 96));  // too early
    ASSERT_TRUE(seen.empty());
    now = 500;
    monitor.OnPass(Decoding(25, 100, 0, 1, 120));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].percent, 25);
    EXPECT_EQ(seen[0].band.Left, 0);
    EXPECT_EQ(seen[0].band.Top, 0);
    EXPECT_EQ(seen[0].band.Right, 640);
    EXPECT_EQ(seen[0].band.Bottom, 120);
    EXPECT_TRUE(seen[0].redraw);
    now = 900;  // 400 ms after the last passing call
    monitor.OnPass(Decoding(50, 100, 0, 1, 240));
    EXPECT_EQ(seen.size(), 1u);
    now = 1000;
    // 252 / 1000 is 25.2 %, cut to 25, the value already reported.
    monitor.OnPass(Decoding(252, 1000, 0, 1, 122));  // still 25 %: nothing, but the clock restarted
    EXPECT_EQ(seen.size(), 1u);
    now = 1400;
    // 400 ms after the silent call at 1000. Counted from the report at 500 it would be 900 ms and
    // would go through.
    monitor.OnPass(Decoding(60, 100, 0, 1, 300));
    EXPECT_EQ(seen.size(), 1u);
    now = 1500;
    monitor.OnPass(Decoding(26, 100, 0, 1, 122));  // two rows: no redraw
    ASSERT_EQ(seen.size(), 2u);
    // The band starts at row 120 of the last report, not at row 122 of the silent call, so no
    // decoded rows are lost.
    EXPECT_EQ(seen[1].band.Top, 120);
    EXPECT_EQ(seen[1].band.Bottom, 122);
    EXPECT_FALSE(seen[1].redraw);
}

TEST(JpegProgress, PercentSpansPassesAndANewPassRunsToTheBottom) {
    int64_t now = 0;
    std::vector<Seen> seen;
    TJpegProgressMonitor monitor(
        [&](int pc, bool redraw, const JpegProgressBand& b) {
            seen.push_back({pc, redraw, b});
        },
        [&] { return now += 600; });
    // Starts the clock. Readings are 600 ms apart, so the later calls are late enough to report.
    monitor.OnPass(Decoding(0, 10, 0, 3, 0));
    monitor.OnPass(Decoding(5, 10, 0, 3, 200));  // (0.5 + 0) * 100 / 3 = 16.67
    monitor.OnPass(Decoding(1, 10, 1, 3, 20));   // (0.1 + 1) * 100 / 3 = 36.67; row went back: band to the bottom
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].percent, 16);
    EXPECT_EQ(seen[1].percent, 36);
    EXPECT_EQ(seen[1].band.Top, 200);
    EXPECT_EQ(seen[1].band.Bottom, 480);

    // decoding stays 0, which marks compression. (0.9 + 0) * 100 / 1 gives 90.
    vx_jpeg_pass encoding{};
    encoding.pass_counter = 9;
    encoding.pass_limit = 10;
    encoding.total_passes = 1;
    monitor.OnPass(encoding);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].percent, 90);
    EXPECT_EQ(seen[2].band.Right, 0);  // encoding: empty band
    EXPECT_FALSE(seen[2].redraw);
}

}  // namespace
}  // namespace vx
