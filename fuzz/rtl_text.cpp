// Text readers of the runtime fed with outside text: string lists, numbers, dates, encodings, patterns.
// Round trips that must hold are checked; a broken one aborts so the fuzzer reports it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/rtl/string_list.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/variant.h"

using namespace vx;

namespace {

// Aborts instead of throwing, because an exception of the project's kind would be swallowed by the
// catch in the target and the broken round trip would go unseen.
void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

// The first byte picks the group of readers and the rest is their text: a leading 'A' is 65, and
// 65 % 6 is 5, the variant case. Empty input has no selector and is dropped, as is anything over
// 4096 bytes; a single byte gives an empty text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096) return 0;
    const uint8_t selector = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        switch (selector % 6) {
            case 0: {
                TStringList list;
                list.SetCommaText(text);
                TStringList back;
                // The parsed lists are compared, not the texts, since the input may be spelled
                // differently from what the list writes.
                back.SetCommaText(list.CommaText());
                Check(back.Strings() == list.Strings());
                list.SetText(text);
                back.SetText(list.Text());
                Check(back.Strings() == list.Strings());
                (void)list.Values("a");
                break;
            }
            case 1: {
                TDateTime d;
                if (TryStrToDateTime(text, d)) (void)DateTimeToStr(d);
                (void)TryStrToDate(text, d, InvariantFormatSettings());
                (void)TryStrToTime(text, d);
                double f;
                // Seventeen significant digits are enough to tell any two doubles apart, so the
                // value must come back exactly; fewer digits would make this check fail on good
                // input.
                if (TryStrToFloat(text, f)) Check(StrToFloat(FloatToStrF(f, ffGeneral, 17, 0)) == f);
                int64_t i;
                // Starts from the parsed number, so "007" passes as 7. Texts containing $, x or X
                // are left out of the check.
                if (TryStrToInt64(text, i) && text.find_first_of("$xX") == std::string::npos)
                    Check(StrToInt64(IntToStr(i)) == i);
                break;
            }
            case 2: {
                const std::string utf8 = Windows1252ToUtf8(text);
                Check(IsValidUtf8(utf8));
                // The conversion must be lossless for every byte, including those Windows-1252
                // leaves unassigned, such as 0x81.
                Check(Utf8ToWindows1252(utf8) == text);
                (void)Utf8Length(DecodeLegacyText(text));
                (void)AnsiUpperCase(DecodeLegacyText(text));
                break;
            }
            // Here the input is the format pattern and the values are fixed: positive, tiny
            // negative and zero numbers, then a date after and one before day zero. A pattern that
            // throws skips the calls after it.
            case 3:
                (void)FormatFloat(text, 1234.5678);
                (void)FormatFloat(text, -0.000123);
                (void)FormatFloat(text, 0);
                (void)FormatDateTime(text, 38418.5123);
                (void)FormatDateTime(text, -1.25);
                break;
            case 4:
                try {
                    (void)Format(text, {1, 2.5, "s", uint64_t{7}, -3});
                } catch (const EConvertError&) {
                }
                break;
            case 5: {
                const Variant v(text);
                // Each conversion has its own try, so a text refused as an integer is still tried
                // as a double, a date, a boolean and in a comparison.
                try {
                    (void)v.AsInt64();
                } catch (const EVariantError&) {
                }
                try {
                    (void)v.AsDouble();
                } catch (const EVariantError&) {
                }
                try {
                    (void)v.AsDateTime();
                } catch (const EVariantError&) {
                }
                try {
                    (void)v.AsBoolean();
                } catch (const EVariantError&) {
                }
                try {
                    (void)VarCompareValue(v, Variant(2));
                } catch (const EVariantError&) {
                }
                (void)(v == Variant::FromDateTime(1));
                break;
            }
        }
    } catch (const vx::Exception&) {
        // the runtime's own failures are fine; anything else escapes and is a finding
    }
    return 0;
}
