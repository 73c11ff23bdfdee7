/*
 * Enciphers stored passwords with DES over zero-padded 8-byte blocks, under a key derived from a
 * fixed seed, and writes the result as hex. PasswordCipherKey hashes the seed with MD5 and keeps 8
 * hex characters of the digest. MakeContext turns those characters into a new DES context on every
 * call and throws when DES rejects the key as weak. DecryptPassword reverses the hex step, drops a
 * trailing partial block and strips the zero padding.
 */
#include "dbaccess/PasswordCipher.h"

#include <nettle/des.h>
#include <nettle/md5.h>

#include <cstdint>
#include <vector>

#include "base/Exception.h"
#include "base/TextUtils.h"

namespace velmora {

namespace {

// Changing the seed makes every password stored by earlier builds unreadable.
constexpr char kKeySeed[] = "QbVlm";
constexpr std::size_t kBlock = DES_BLOCK_SIZE;

des_ctx MakeContext() {
  std::string key = PasswordCipherKey();
  des_ctx ctx{};
  // The key is 8 upper-case hex digits, never one of DES's weak keys; the
  // check stays so that a changed seed cannot silently weaken the cipher.
  if (des_set_key(&ctx, reinterpret_cast<const std::uint8_t*>(key.data())) == 0) {
    throw Exception("Password cipher: the key is a weak DES key");
  }
  return ctx;
}

}  // namespace

std::string PasswordCipherKey() {
  md5_ctx md5{};
  md5_init(&md5);
  md5_update(&md5, sizeof(kKeySeed) - 1, reinterpret_cast<const std::uint8_t*>(kKeySeed));
  std::uint8_t digest[MD5_DIGEST_SIZE];
  md5_digest(&md5, MD5_DIGEST_SIZE, digest);
  static const char kHex[] = "0123456789ABCDEF";
  std::string key;
  for (std::size_t i = 0; i < 4; ++i) {  // 4 bytes = the first 8 hex digits
    key += kHex[digest[i] >> 4];
    key += kHex[digest[i] & 0x0F];
  }
  return key;
}

std::string EncryptPassword(const std::string& plain) {
  if (plain.empty()) return {};
  if (plain.back() == '\0') throw Exception("Error: the last char is NULL char.");
  std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
  // Rounds up to whole blocks: 5 bytes become 8, 8 stay 8 and 9 become 16, so the output has 16
  // hex digits per block.
  bytes.resize((bytes.size() + kBlock - 1) / kBlock * kBlock, 0);
  des_ctx ctx = MakeContext();
  std::vector<std::uint8_t> out(bytes.size());
  des_encrypt(&ctx, bytes.size(), out.data(), bytes.data());
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(out.size() * 2);
  for (std::uint8_t b : out) {
    hex += kHex[b >> 4];
    hex += kHex[b & 0x0F];
  }
  return hex;
}

std::string DecryptPassword(const std::string& cipherHex) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(cipherHex.size() / 2);
  // The i + 1 bound leaves out an odd last digit, so 33 digits give 16 bytes.
  for (std::size_t i = 0; i + 1 < cipherHex.size(); i += 2) {
    int hi = HexDigitValue(cipherHex[i]);
    int lo = HexDigitValue(cipherHex[i + 1]);
    if (hi < 0 || lo < 0) throw Exception("Error: not a Hex String");
    bytes.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
  }
  // For example, 20 digits give 10 bytes, which are cut to 8 so that the DES call gets whole
  // blocks; fewer than 8 bytes give "" without building a key.
  bytes.resize(bytes.size() / kBlock * kBlock);
  if (bytes.empty()) return {};
  des_ctx ctx = MakeContext();
  std::vector<std::uint8_t> out(bytes.size());
  des_decrypt(&ctx, bytes.size(), out.data(), bytes.data());
  std::string plain(out.begin(), out.end());
  while (!plain.empty() && plain.back() == '\0') plain.pop_back();
  return plain;
}

}  // namespace velmora
