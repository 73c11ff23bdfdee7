#include <gtest/gtest.h>

#include "base/Exception.h"
#include "dbaccess/PasswordCipher.h"

namespace velmora {
namespace {

// The expected cipher texts were computed outside this program:
//   key  = upper-case hex MD5 (python3 hashlib) of the key seed, first 8 digits
//   text = openssl enc -des-ecb -nopad -K <key bytes as hex> over the UTF-8
//          bytes padded with 0 to a multiple of 8.
TEST(PasswordCipher, KeyIsPinned) { EXPECT_EQ(PasswordCipherKey(), "507D6758"); }

struct CipherCase {
  const char* name;
  std::string plain;
  std::string cipher;
};

class PasswordCipherVectors : public ::testing::TestWithParam<CipherCase> {};

TEST_P(PasswordCipherVectors, EnciphersAndDeciphers) {
  const CipherCase& c = GetParam();
  EXPECT_EQ(EncryptPassword(c.plain), c.cipher);
  EXPECT_EQ(DecryptPassword(c.cipher), c.plain);
}

INSTANTIATE_TEST_SUITE_P(
    KnownVectors, PasswordCipherVectors,
    ::testing::Values(CipherCase{"padded", "secret", "4a1c209ae7c75ec4"},
                      CipherCase{"two_blocks", "password12", "64e5cf8389614891ec6640daa529414a"},
                      CipherCase{"exact_block", "abcdefgh", "1e45953d644de3ab"},
                      // Non-ASCII text goes in as its UTF-8 bytes (a per-character
                      // low byte would lose the euro sign and the umlauts' encoding).
                      CipherCase{"utf8", "p\xC3\xA4ssw\xC3\xB6rd\xE2\x82\xAC", "0e1627d6d096de0c5c2ac874a348c966"},
                      CipherCase{"separators", "a;b}c=d", "afad00110548ae23"}, CipherCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PasswordCipher, DecipherAcceptsUpperCaseHexAndIgnoresOddDigitAndShortTail) {
  EXPECT_EQ(DecryptPassword("4A1C209AE7C75EC4"), "secret");
  EXPECT_EQ(DecryptPassword("4a1c209ae7c75ec4f"), "secret");
  // A tail of fewer than 8 bytes cannot be a block: it is dropped.
  EXPECT_EQ(DecryptPassword("4a1c209ae7c75ec4abcd"), "secret");
  EXPECT_EQ(DecryptPassword("4a1c209ae7c75e"), "");  // shorter than 16 digits
}

TEST(PasswordCipher, Errors) {
  try {
    DecryptPassword("4a1c209ae7c75ezz");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Error: not a Hex String");
  }
  try {
    EncryptPassword(std::string("abc\0", 4));
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Error: the last char is NULL char.");
  }
}

TEST(PasswordCipher, InnerZeroByteSurvives) {
  std::string plain("a\0b", 3);
  EXPECT_EQ(DecryptPassword(EncryptPassword(plain)), plain);
}

}  // namespace
}  // namespace velmora
