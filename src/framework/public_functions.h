#pragma once
// Small string functions: integers held in four raw characters, a constant character shift, and the
// password scrambler of the FTP profiles. The scrambler's key is built in, so it hides nothing from anyone
// who has the program; passwords are therefore never stored with it (they go to the desktop keyring).
#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// The integer's four bytes, least significant first.
std::string IntToRawStr4(int32_t value);
// The reverse; a shorter text reads its missing bytes as 0, bytes past the fourth are ignored.
int32_t RawStr4ToInt(std::string_view text);

// Every byte raised by the amount, modulo 256.
std::string ShiftChars(std::string_view text, int amount);

// Layout: marker byte of the first shift row, the plain length as 4 bytes little-endian, then the plain
// text padded to one less than a multiple of 20 bytes, each byte raised by the shift of its row and column.
std::string ScrambleString(std::string_view plain);
// The empty string for texts shorter than 6 bytes or with an unknown marker.
std::string UnscrambleString(std::string_view scrambled);

}  // namespace vx
