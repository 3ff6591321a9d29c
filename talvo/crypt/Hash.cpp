/*
 * Computes MD5 digests behind a base class that enforces the order of calls. The public functions
 * check value_, which doubles as the state: all ones before init, null while running, the digest's
 * address once finished; the virtual do_ functions do the work. Md5 gathers input into 64-byte
 * blocks, mixes each into four state words, and at the end appends padding and the bit length. The
 * returned pointer refers to memory inside the object, so it lasts no longer than the object, and
 * a later computation overwrites the bytes.
 */
#include "talvo/crypt/Hash.h"

#include <cstring>

namespace talvo::crypt {

void Hash::init() {
  // Forgets an earlier digest, so value() throws until the next finish.
  value_ = nullptr;
  do_init();
  if (value_ != nullptr) TALVO_THROW(Exception("Postcondition failed: hash is not initialized."));
}

void Hash::update(const void* data, std::size_t count) {
  if (value_ != nullptr) TALVO_THROW(Exception("Precondition failed: hash is not initialized."));
  if (data == nullptr && count != 0) TALVO_THROW(Exception("Precondition failed: no data."));
  // Skipping empty input means do_update never receives the null pointer that is allowed with a
  // zero count.
  if (count != 0) do_update(static_cast<const std::uint8_t*>(data), count);
  if (value_ != nullptr) TALVO_THROW(Exception("Postcondition failed: hash is not initialized."));
}

const std::uint8_t* Hash::finish() {
  if (value_ != nullptr) TALVO_THROW(Exception("Precondition failed: hash is not initialized."));
  // Storing the result ends the running state, so a second finish or a further update throws until
  // init is called again.
  value_ = do_finish();
  if (value_ == nullptr || value_ == not_started()) {
    TALVO_THROW(Exception("Can not finish hash computation."));
  }
  if (size_ == 0) TALVO_THROW(Exception("Invalid size."));
  return value_;
}

namespace {

// Valid for n from 1 to 31, since a shift by 32 is undefined; the shifts in S lie between 4 and
// 23.
constexpr std::uint32_t rotate_left(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Picks bits of y where x is set and of z elsewhere; G does the same with z choosing between x and
// y.
constexpr std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  return (x & y) | (~x & z);
}
constexpr std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  return (x & z) | (y & ~z);
}
constexpr std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
constexpr std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  return y ^ (x | ~z);
}

// Per step: the sine-derived constant and the shift (RFC 1321, 3.4).
constexpr std::uint32_t K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
constexpr int S[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Assembling single bytes makes the result independent of the host's byte order and alignment: 01
// 02 03 04 gives 0x04030201.
std::uint32_t load_le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

void store_le32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

}  // namespace

void Md5::do_init() {
  state_[0] = 0x67452301;
  state_[1] = 0xefcdab89;
  state_[2] = 0x98badcfe;
  state_[3] = 0x10325476;
  // A zero count also puts the buffer position at 0, so old buffer contents need no clearing.
  count_[0] = count_[1] = 0;
}

void Md5::transform(const std::uint8_t* block) {
  std::uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = load_le32(block + 4 * i);

  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (int i = 0; i < 64; ++i) {
    // Each round of 16 steps reads all 16 words once, in its own order: round 1 starts with words
    // 1, 6, 11, round 2 with 5, 8, 11 and round 3 with 0, 7, 14.
    const int round = i / 16;
    std::uint32_t f;
    int k;
    switch (round) {
      case 0:
        f = F(b, c, d);
        k = i;
        break;
      case 1:
        f = G(b, c, d);
        k = (5 * i + 1) % 16;
        break;
      case 2:
        f = H(b, c, d);
        k = (3 * i + 5) % 16;
        break;
      default:
        f = I(b, c, d);
        k = (7 * i) % 16;
        break;
    }
    // Computed before the words shift along, because it needs the old a and b. The sums wrap
    // modulo 2^32, as the algorithm requires.
    const std::uint32_t next = b + rotate_left(a + f + x[k] + K[i], S[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void Md5::do_update(const std::uint8_t* data, std::size_t count) {
  // The count is in bits, so the shift gives bytes and the mask the fill of the buffer. It must be
  // read before the new input is counted.
  std::size_t index = (count_[0] >> 3) & 0x3F;

  // Bit count modulo 2^64, carried into the high word.
  const std::uint64_t bits =
      (std::uint64_t{count_[1]} << 32 | count_[0]) + (std::uint64_t{count} << 3);
  count_[0] = static_cast<std::uint32_t>(bits);
  count_[1] = static_cast<std::uint32_t>(bits >> 32);

  std::size_t i = 0;
  const std::size_t room = 64 - index;
  // With 60 bytes buffered and 70 arriving, 4 complete the buffer, the next 64 are hashed straight
  // from the input and 2 are kept.
  if (count >= room) {
    std::memcpy(buffer_ + index, data, room);
    transform(buffer_);
    for (i = room; i + 64 <= count; i += 64) transform(data + i);
    index = 0;
  }
  std::memcpy(buffer_ + index, data + i, count - i);
}

const std::uint8_t* Md5::do_finish() {
  std::uint8_t length[8];
  // The length is saved first, because feeding the padding through do_update changes count_.
  store_le32(length, count_[0]);
  store_le32(length + 4, count_[1]);

  static constexpr std::uint8_t padding[64] = {0x80};
  const std::size_t index = (count_[0] >> 3) & 0x3F;
  // Padding runs to byte 56 of a block, leaving 8 for the length: index 10 needs 46 bytes, index
  // 60 needs 60. Index 56 needs the full 64 of the array.
  const std::size_t pad = index < 56 ? 56 - index : 120 - index;
  do_update(padding, pad);
  // These 8 bytes complete the block, so the last transform has run before the state is written
  // out.
  do_update(length, 8);

  for (int i = 0; i < 4; ++i) store_le32(digest_ + 4 * i, state_[i]);
  count_[0] = count_[1] = 0;
  std::memset(buffer_, 0, sizeof buffer_);
  return digest_;
}

}  // namespace talvo::crypt
