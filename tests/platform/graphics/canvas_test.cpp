// The canvas checked pixel by pixel at small sizes: shapes, outlines against clips, text, paths, pictures.
#include "platform/graphics/canvas.h"

#include <gtest/gtest.h>

#include "platform/graphics/gradient_fill.h"

namespace vx {
namespace {

// One character per pixel: '.' white, '#' black, 'r' red, 'b' blue, '?' anything else.
std::string Art(TCanvas& c) {
    std::string s;
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            const TColor p = c.Pixel(x, y);
            s += p == clWhite ? '.' : p == clBlack ? '#' : p == clRed ? 'r' : p == clBlue ? 'b' : '?';
        }
        s += '\n';
    }
    return s;
}

struct Sheet {
    TBitmap bitmap;
    TCanvas* canvas;
    Sheet(int w, int h) {
        bitmap.NewImage(w, h, ifTrueColor);
        canvas = &bitmap.Canvas();
        canvas->Brush.Color = clWhite;
        canvas->FillRect(TRect{0, 0, w, h});
    }
};

TEST(Canvas, RectangleBorderInsideAndFillWithin) {
    Sheet s(8, 6);
    s.canvas->Pen.Color = clBlack;
    s.canvas->Brush.Color = clRed;
    s.canvas->Rectangle(1, 1, 6, 5);
    EXPECT_EQ(Art(*s.canvas),
              "........\n"
              ".#####..\n"
              ".#rrr#..\n"
              ".#rrr#..\n"
              ".#####..\n"
              "........\n");
}

TEST(Canvas, CurvedShapesTakePixelsWhoseCentreIsInside) {
    struct Case {
        const char* name;
        int w, h;
        std::function<void(TCanvas&)> draw;
        const char* art;
    };
    const Case cases[] = {
        {"ellipse", 7, 5, [](TCanvas& c) { c.Ellipse(0, 0, 7, 5); }, ".#####.\n#######\n#######\n#######\n.#####.\n"},
        {"rounded rectangle", 8, 6, [](TCanvas& c) { c.RoundRect(0, 0, 8, 6, 4, 4); },
         ".######.\n########\n########\n########\n########\n.######.\n"},
        {"triangle", 7, 7,
         [](TCanvas& c) {
             c.Polygon({{0, 0}, {6, 0}, {0, 6}});
         },
         "#####..\n####...\n###....\n##.....\n#......\n.......\n.......\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s(c.w, c.h);
        s.canvas->Pen.Style = TPenStyle::psClear;
        s.canvas->Brush.Color = clBlack;
        c.draw(*s.canvas);
        EXPECT_EQ(Art(*s.canvas), c.art);
    }
}

TEST(Canvas, OutlinesAndFillsLineUpWithClipsOfTheSameShape) {
    const TRect r{2, 1, 19, 12};
    // A filled ellipse equals a full fill clipped by the ellipse.
    Sheet painted(21, 14), clipped(21, 14);
    painted.canvas->Pen.Color = clBlue;
    painted.canvas->Pen.Width = 2;
    painted.canvas->Brush.Color = clRed;
    painted.canvas->Ellipse(r.Left, r.Top, r.Right, r.Bottom);
    clipped.canvas->SetClipMask(TShapeMask::Ellipse(21, 14, r));
    clipped.canvas->Brush.Color = clBlue;
    clipped.canvas->FillRect(TRect{0, 0, 21, 14});
    clipped.canvas->SetClipMask(TShapeMask::Ellipse(21, 14, TRect{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2}));
    clipped.canvas->Brush.Color = clRed;
    clipped.canvas->FillRect(TRect{0, 0, 21, 14});
    EXPECT_EQ(Art(*painted.canvas), Art(*clipped.canvas));
    // Excluding the shape from the clip leaves exactly the shape untouched.
    Sheet excluded(21, 14);
    excluded.canvas->SetClipMask(TShapeMask::Full(21, 14).Xor(TShapeMask::RoundRect(21, 14, r, 6, 6)));
    excluded.canvas->Brush.Color = clBlack;
    excluded.canvas->FillRect(TRect{0, 0, 21, 14});
    const TShapeMask shape = TShapeMask::RoundRect(21, 14, r, 6, 6);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 21; ++x) EXPECT_EQ(excluded.canvas->Pixel(x, y), shape.Contains(x, y) ? clWhite : clBlack);
    EXPECT_EQ(excluded.canvas->ClipRect(), (TRect{0, 0, 21, 14}));
}

TEST(Canvas, MaskCombinations) {
    const TShapeMask a = TShapeMask::Rectangle(6, 1, TRect{0, 0, 4, 1});
    const TShapeMask b = TShapeMask::Rectangle(6, 1, TRect{2, 0, 6, 1});
    EXPECT_EQ(TShapeMask(a).Unite(b).PixelCount(), 6);
    EXPECT_EQ(TShapeMask(a).Intersect(b).Bounds(), (TRect{2, 0, 4, 1}));
    EXPECT_EQ(TShapeMask(a).Exclude(b).Bounds(), (TRect{0, 0, 2, 1}));
    EXPECT_EQ(TShapeMask(a).Xor(b).PixelCount(), 4);
    EXPECT_FALSE(TShapeMask(a).Xor(b).Contains(3, 0));
    EXPECT_TRUE(TShapeMask(a).Invert().Contains(5, 0));
    EXPECT_TRUE(TShapeMask(a).Offset(3, 0).Contains(5, 0));
}

TEST(Canvas, LinesExcludeTheirEndPoint) {
    Sheet s(5, 2);
    s.canvas->Pen.Color = clBlack;
    s.canvas->MoveTo(0, 0);
    s.canvas->LineTo(4, 0);
    s.canvas->LineTo(4, 2);
    EXPECT_EQ(Art(*s.canvas), "#####\n....#\n");  // (4, 0) comes from the second line
    EXPECT_EQ(s.canvas->PenPos(), (TPoint{4, 2}));
}

TEST(Canvas, PicturesStretchTileAndHonourTheColourKey) {
    TBitmap tile;
    tile.NewImage(2, 1, ifTrueColor);
    tile.SetPixelColor(0, 0, ColorToPacked(clRed));
    tile.SetPixelColor(1, 0, ColorToPacked(clBlue));
    {
        Sheet s(7, 2);
        s.canvas->TileDraw(TRect{1, 0, 6, 1}, tile);
        s.canvas->StretchDraw(TRect{0, 1, 4, 2}, tile);
        EXPECT_EQ(Art(*s.canvas), ".rbrbr.\nrrbb...\n");
    }
    {
        Sheet s(3, 1);
        s.canvas->DrawKeyed(0, 0, tile, clBlue);
        EXPECT_EQ(Art(*s.canvas), "r..\n");
        tile.SetTransparent(true);  // key: the bottom-left pixel (red)
        s.canvas->Draw(1, 0, tile);
        EXPECT_EQ(Art(*s.canvas), "r.b\n");
    }
}

TEST(Canvas, TextAndOutlinedTextStayInsideTheirExtent) {
    Sheet s(80, 40);
    TCanvas& c = *s.canvas;
    c.Font.Size = 20;
    c.Font.Color = clBlack;
    EXPECT_EQ(c.Font.PixelHeight(), 27);
    const TPoint ext = c.TextExtent("Hg");
    ASSERT_GT(ext.X, 10);
    ASSERT_GE(ext.Y, 27);
    c.Brush.Style = TBrushStyle::bsClear;
    c.TextOut(5, 3, "Hg");
    int inked = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x) {
            if (c.Pixel(x, y) == clWhite) continue;
            const bool in = x >= 5 && x < 5 + ext.X && y >= 3 && y < 3 + ext.Y;
            (in ? inked : outside)++;
        }
    EXPECT_GT(inked, 20);
    EXPECT_EQ(outside, 0);
    // The outlined path: red pen around the letters, nothing filled without a brush.
    Sheet p(80, 40);
    p.canvas->Font = c.Font;
    p.canvas->Pen.Color = clRed;
    p.canvas->Pen.Width = 2;
    p.canvas->BeginPath();
    p.canvas->TextOut(5, 3, "Hg");
    p.canvas->EndPath();
    p.canvas->StrokePath();
    int red = 0, other = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x) {
            const TColor px = p.canvas->Pixel(x, y);
            if (px == clRed) {
                ++red;
                EXPECT_TRUE(x >= 4 && x <= 6 + ext.X && y >= 2 && y <= 4 + ext.Y) << x << "," << y;
            } else if (px != clWhite) {
                ++other;
            }
        }
    EXPECT_GT(red, 20);
    EXPECT_EQ(other, 0);  // stroked paths are not antialiased
}

TEST(Canvas, TextIsNotKernedSoWordWidthsAddUp) {
    // Wrapping measures pieces apart and joins them: a kerned pair would measure narrower than its parts.
    Sheet s(60, 30);
    TCanvas& c = *s.canvas;
    c.Font.Name = "Arial";
    c.Font.Style = fsBold;
    c.Font.Size = 11;  // 14 pixels, where "AV" kerns in this face
    for (const char* pair : {"AV", "To", "LT", "Yo"}) {
        const std::string a(1, pair[0]), b(1, pair[1]);
        EXPECT_EQ(c.TextWidth(pair), c.TextWidth(a) + c.TextWidth(b)) << pair;
    }
    // Drawn as a pair or letter by letter at the measured advance: the same pixels.
    c.Font.Color = clBlack;
    c.Brush.Style = TBrushStyle::bsClear;
    c.TextOut(2, 2, "AV");
    Sheet t(60, 30);
    t.canvas->Font = c.Font;
    t.canvas->Brush.Style = TBrushStyle::bsClear;
    t.canvas->TextOut(2, 2, "A");
    t.canvas->TextOut(2 + t.canvas->TextWidth("A"), 2, "V");
    EXPECT_EQ(Art(c), Art(*t.canvas));
}

TEST(Canvas, PalettePicturesTakeTheNearestEntryOfWhatIsDrawn) {
    TBitmap picture;
    picture.NewImage(6, 2, ifColor16);
    TBitmap bw;
    bw.NewImage(6, 2, ifBlackWhite);
    for (int x = 0; x < 6; ++x) {
        picture.SetPixelColor(x, 0, x < 3 ? 0x303030 : 0xE0E0E0);  // becomes black / white in 16 colours
        picture.SetPixelColor(x, 1, 0xFF0000);
    }
    TCanvas& c = bw.Canvas();
    c.Draw(0, 0, picture);
    EXPECT_EQ(bw.ImageFormat(), ifBlackWhite);
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(bw.PixelIndex(x, 0), x < 3 ? 0 : 1);
        EXPECT_EQ(bw.PixelIndex(x, 1), 0);  // pure red is nearer black than white
    }
    TCanvas& pc = picture.Canvas();
    pc.Brush.Color = RGB(0, 0, 120);  // nearest of the standard 16: navy (index 4)
    pc.Pen.Style = TPenStyle::psClear;
    pc.Rectangle(0, 0, 2, 2);
    pc.Pen = TPen{clWhite, 3, TPenStyle::psSolid};
    pc.MoveTo(5, 0);
    pc.LineTo(5, 2);
    EXPECT_EQ(picture.ImageFormat(), ifColor16);
    EXPECT_EQ(picture.PixelIndex(1, 1), 4);
    EXPECT_EQ(picture.PixelIndex(5, 0), 15);
    EXPECT_EQ(picture.PixelIndex(2, 1), 9);  // untouched red
}

TEST(GradientFill, SixteenBitChannelsInterpolatedPerColumnAndRow) {
    Sheet s(6, 4);
    TCanvas& c = *s.canvas;
    std::vector<TTriVertex> v = {{0, 0, 0, 0, 0, 0}, {4, 1, 0xFF00, 0x8000, 0, 0}};
    ASSERT_TRUE(GradientFill(c, v, {{0, 1}}, TGradientFillMode::GRADIENT_FILL_RECT_H));
    const int reds[] = {0, 63, 127, 191};
    const int greens[] = {0, 32, 64, 96};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(GetRValue(c.Pixel(x, 0)), reds[x]);
        EXPECT_EQ(GetGValue(c.Pixel(x, 0)), greens[x]);
    }
    EXPECT_EQ(c.Pixel(4, 0), clWhite);  // the right edge is exclusive
    // Vertical, with the corners given the other way round: the colours follow their corners.
    std::vector<TTriVertex> w = {{6, 4, 0xFF00, 0xFF00, 0xFF00, 0}, {5, 1, 0, 0, 0, 0}};
    ASSERT_TRUE(GradientFill(c, w, {{0, 1}}, TGradientFillMode::GRADIENT_FILL_RECT_V));
    EXPECT_EQ(c.Pixel(5, 1), clBlack);
    EXPECT_EQ(GetRValue(c.Pixel(5, 2)), 85);   // 0xFF00 / 3 >> 8
    EXPECT_EQ(GetRValue(c.Pixel(5, 3)), 170);  // 2 * 0xFF00 / 3 >> 8
    // The clip is respected and a bad vertex index draws nothing.
    c.SetClipMask(TShapeMask::Rectangle(6, 4, TRect{0, 3, 6, 4}));
    EXPECT_FALSE(GradientFill(c, v, {{0, 2}}, TGradientFillMode::GRADIENT_FILL_RECT_H));
    std::vector<TTriVertex> black = {{0, 0, 0, 0, 0, 0}, {6, 4, 0, 0, 0, 0}};
    ASSERT_TRUE(GradientFill(c, black, {{0, 1}}, TGradientFillMode::GRADIENT_FILL_RECT_H));
    EXPECT_EQ(c.Pixel(0, 2), clWhite);
    EXPECT_EQ(c.Pixel(0, 3), clBlack);
}

}  // namespace
}  // namespace vx
