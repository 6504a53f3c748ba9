/*
 * Checks the search for the highest JPEG quality whose file fits a byte budget. A recording step
 * passed to the search notes each quality tried, so the tests can judge the path as well as the
 * answer. Expected answers come from encoding the same generated picture at each quality in turn.
 * Further tests cover the limit on the whole file, equal results across thread counts, stopping by
 * exception, and the choice of the output file name.
 */
#include "app/jpeg_size_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app_fixtures.h"
#include "platform/codecs/jpeg_graphic.h"
#include "platform/rtl/parallel_for.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using testing::PhotoLike;

// The plain scan the search must agree with: every quality from 100 down, the first that fits.
int LinearAnswer(const TDibGraphic& p, int64_t budget) {
    // The cast keeps the comparison signed; an unsigned one would turn a negative budget into a
    // huge one that fits everything.
    for (int q = 100; q >= 20; --q)
        if (budget >= static_cast<int64_t>(EncodeJpegAtQuality(p, q).size())) return q;
    // 0 lies below the lowest quality tried, so it can't be mistaken for an answer.
    return 0;
}

struct Recorded {
    std::vector<int> Qualities;
    TSizeSearchResult Result;
};

// The budget caps the bare encoding and the limit caps the file the builder makes from it. With
// the defaults the limit can't fail and, with no builder, the resulting file is the encoding
// itself.
Recorded Search(const TDibGraphic& p, int64_t budget, int64_t limit = INT64_MAX, TCandidateBuilder build = {}) {
    Recorded r;
    r.Result = SearchJpegQuality(p, budget, limit, build, [&](int q) { r.Qualities.push_back(q); });
    return r;
}

// The saved count is read at construction, before a test body changes it, and put back in the
// destructor, so a failed assertion can't leak a thread count into later tests.
class ThreadsRestored : public ::testing::Test {
protected:
    ~ThreadsRestored() override { SetParallelThreads(saved_); }
    int saved_ = ParallelThreads();
};

TEST(JpegSizeSearch, EncodingIsTheJpegClassEncodingByteForByte) {
    // Sizes such as 7x9 and 17x16 leave partly filled blocks at the edges, where two encoders
    // would differ first.
    struct Case {
        int w, h;
        bool grey;
    } cases[] = {{1, 1, false}, {7, 9, false}, {17, 16, true}, {800, 533, false}, {533, 800, true}};
    for (const Case& c : cases) {
        const TDibGraphic p = PhotoLike(c.w, c.h, 7, c.grey);
        for (int q : {20, 21, 50, 75, 99, 100}) {
            TJpegGraphic jpeg;
            jpeg.Assign(p);
            jpeg.Quality = q;
            TMemoryStream s;
            jpeg.SaveToStream(s);
            EXPECT_EQ(EncodeJpegAtQuality(p, q), s.Bytes()) << c.w << "x" << c.h << " q" << q;
        }
    }
}

TEST(JpegSizeSearch, FitAtTopCostsOneQuality) {
    const TDibGraphic p = PhotoLike(64, 48);
    const Recorded r = Search(p, 1 << 20);
    EXPECT_EQ(r.Qualities, std::vector<int>{100});
    EXPECT_EQ(r.Result.Quality, 100);
    EXPECT_EQ(r.Result.File, EncodeJpegAtQuality(p, 100));
}

TEST(JpegSizeSearch, NoFitTriesEveryQualityDownTo20) {
    const TDibGraphic p = PhotoLike(200, 150);
    for (int64_t budget : {int64_t{100}, int64_t{0}, int64_t{-5000}}) {
        const Recorded r = Search(p, budget);
        // 100 down to 20 inclusive is 81 qualities. The assertion must stop the test here, since
        // front and back need a non-empty list.
        ASSERT_EQ(r.Qualities.size(), 81u);
        EXPECT_EQ(r.Qualities.front(), 100);
        EXPECT_EQ(r.Qualities.back(), 20);
        EXPECT_EQ(r.Result.Quality, 0);
        EXPECT_TRUE(r.Result.File.empty());
    }
}

TEST(JpegSizeSearch, BudgetIsInclusiveAndAgreesWithTheLinearScan) {
    const TDibGraphic p = PhotoLike(320, 240, 3);
    for (int q : {97, 80, 55, 20}) {
        const int64_t size = static_cast<int64_t>(EncodeJpegAtQuality(p, q).size());
        // One byte less shuts out q itself, so the answer has to come from another quality, or be
        // 0 if none fits.
        for (int64_t budget : {size, size - 1, size + 1}) {
            const Recorded r = Search(p, budget);
            EXPECT_EQ(r.Result.Quality, LinearAnswer(p, budget)) << "budget " << budget;
            // The tries run from 100 to the answer inclusive: an answer of 97 means 100, 99, 98
            // and 97, which is 101 - 97 = 4.
            EXPECT_EQ(r.Qualities.size(), static_cast<size_t>(r.Result.Quality ? 101 - r.Result.Quality : 81));
        }
        // A higher quality may happen to be no larger than q, so q is a lower bound and not the
        // exact answer.
        EXPECT_GE(Search(p, size).Result.Quality, q);
    }
}

// JPEG size is not monotone in quality: a budget equal to the smaller size of an inverted pair must still
// get the highest quality that fits, not a neighbour a bisection would land on.
TEST(JpegSizeSearch, NonMonotoneSizesGetTheLinearAnswer) {
    int pairs = 0;
    for (unsigned seed = 1; seed <= 40 && pairs < 3; ++seed) {
        const TDibGraphic p = PhotoLike(8 + seed * 3, 8 + seed * 2, seed, seed % 2 == 0);
        // Indexed directly by quality; entries 0 to 19 stay unused.
        std::vector<int64_t> size(101);
        for (int q = 20; q <= 100; ++q) size[q] = static_cast<int64_t>(EncodeJpegAtQuality(p, q).size());
        for (int q = 21; q <= 100 && pairs < 3; ++q) {
            // Keeps the pairs where the higher quality is smaller. With sizes of 500 at q - 1 and
            // 498 at q, a budget of 498 fits q but not q - 1.
            if (size[q] >= size[q - 1]) continue;
            ++pairs;
            const Recorded r = Search(p, size[q]);
            EXPECT_EQ(r.Result.Quality, LinearAnswer(p, size[q]));
            EXPECT_GE(r.Result.Quality, q);
        }
    }
    // Without a pair no expectation has run, so a pass would prove nothing.
    if (pairs == 0) GTEST_SKIP() << "no inverted size pair in the generated pictures";
}

TEST(JpegSizeSearch, WholeFileMustFitTheLimitToo) {
    const TDibGraphic p = PhotoLike(320, 240, 5);
    const int64_t at90 = static_cast<int64_t>(EncodeJpegAtQuality(p, 90).size());
    const std::vector<uint8_t> extra(3000, 0x55);
    // Stands in for the metadata step by adding 3000 bytes, so a file fits when its encoding is at
    // most at90 - 3000 bytes.
    TCandidateBuilder build = [&](const std::vector<uint8_t>& e) {
        std::vector<uint8_t> f = e;
        f.insert(f.end(), extra.begin(), extra.end());
        return f;
    };
    // The bare encoding passes at 90, but the file with its metadata does not: the search goes on down.
    const Recorded r = Search(p, at90, at90, build);
    ASSERT_GT(r.Result.Quality, 0);
    EXPECT_LT(r.Result.Quality, 90);
    EXPECT_LE(static_cast<int64_t>(r.Result.File.size()), at90);
    EXPECT_EQ(r.Result.File.size(), EncodeJpegAtQuality(p, r.Result.Quality).size() + extra.size());
    // Budget and limit are equal here, so failing the limit with the extra bytes is enough to rule
    // out each higher quality.
    for (int q = 100; q > r.Result.Quality; --q)
        EXPECT_GT(static_cast<int64_t>(EncodeJpegAtQuality(p, q).size() + extra.size()), at90) << q;
}

TEST_F(ThreadsRestored, SameQualitiesAndBytesOnAnyThreadCount) {
    const TDibGraphic p = PhotoLike(400, 300, 11);
    // Quality 43 fits by construction, so the search tries at most 58 qualities and ends with a
    // file to compare.
    const int64_t budget = static_cast<int64_t>(EncodeJpegAtQuality(p, 43).size());
    SetParallelThreads(1);
    const Recorded one = Search(p, budget);
    for (int threads : {2, saved_}) {
        SetParallelThreads(threads);
        const Recorded r = Search(p, budget);
        EXPECT_EQ(r.Qualities, one.Qualities) << threads;
        EXPECT_EQ(r.Result.File, one.Result.File) << threads;
    }
}

TEST(JpegSizeSearch, ReportsEachQualityBeforeTheNextIsJudged) {
    // The step runs pending events; a step that throws (a cancel) ends the search there.
    const TDibGraphic p = PhotoLike(100, 80);
    std::vector<int> seen;
    // No JPEG fits in 10 bytes, so without the throw the search would run on down to 20.
    EXPECT_THROW(SearchJpegQuality(p, 10, INT64_MAX, {},
                                   [&](int q) {
                                       seen.push_back(q);
                                       if (q == 95) throw EAbort("stop");
                                   }),
                 EAbort);
    EXPECT_EQ(seen, (std::vector<int>{100, 99, 98, 97, 96, 95}));
}

TEST(TargetJpegFile, FindsTheFileThatWouldBeReplacedIgnoringCase) {
    struct Case {
        std::vector<std::string> existing;
        std::string expected;
    } cases[] = {
        {{}, "web_photo.JPG"},
        {{"web_photo.JPG"}, "web_photo.JPG"},
        {{"WEB_PHOTO.jpg"}, "WEB_PHOTO.jpg"},
        {{"web_photo.jpg", "WEB_PHOTO.jpg"}, "WEB_PHOTO.jpg"},  // the first in byte order
        {{"web_photo.jpg", "web_photo.JPG"}, "web_photo.JPG"},  // the exact name first
        {{"web_photo.jpeg"}, "web_photo.JPG"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, so files of an earlier case can't be found. The cases with
        // two spellings need a file system that tells case apart.
        testing::TempDir dir;
        for (const std::string& f : c.existing) std::ofstream(dir.file(f)) << "x";
        EXPECT_EQ(TargetJpegFile(dir.file("web_photo.jpg")), dir.file(c.expected));
        // The same target is found from a .tif source, since the extension is replaced before the
        // lookup.
        EXPECT_EQ(TargetJpegExists(dir.file("web_photo.tif")), std::filesystem::exists(dir.file(c.expected)));
    }
}

}  // namespace
}  // namespace vx
