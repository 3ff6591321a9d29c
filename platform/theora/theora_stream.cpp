/*
 * Pulls bytes from a data source through libogg's pages and packets into libtheora's decoder. Open
 * comes first: it finds the Theora stream, remembers its serial number, feeds the headers and
 * creates the decoder. BuildIndex follows, since Open clears the index; it walks the raw page
 * headers and leaves the sorted list that seeking searches. DecodeNext then takes packets, and
 * further pages when they run out, until a frame appears. Nothing is locked, and all these steps
 * share the source position and the libogg state, so calls must not overlap.
 */
#include "platform/theora/theora_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr int kReadChunk = 4096;
// Frame numbers past this are taken for damage: no file holds that many.
constexpr std::int64_t kMaxFrameNumber = std::int64_t{1} << 40;
constexpr int kPageHeaderSize = 27;

// The shifting is done unsigned; eight 0xFF bytes come out as -1, the granule position of a page
// on which no packet ends.
std::int64_t Le64(const unsigned char* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return static_cast<std::int64_t>(v);
}

// Without the casts, a top byte of 0x80 or more would be shifted into the sign bit of an int.
std::uint32_t Le32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Reads exactly count bytes unless the source ends first.
int ReadFully(TheoraDataSource& source, unsigned char* buffer, int count)
{
    int total = 0;
    while (total < count) {
        const int n = source.Read(buffer + total, count - total);
        if (n <= 0)
            break;
        total += n;
    }
    return total;
}

} // namespace

TheoraStreamDecoder::TheoraStreamDecoder(TheoraDataSource& source) : mSource(source)
{
    ogg_sync_init(&mSync);
    th_info_init(&mInfo);
    th_comment_init(&mComment);
}

TheoraStreamDecoder::~TheoraStreamDecoder()
{
    Reset();
    th_info_clear(&mInfo);
    th_comment_clear(&mComment);
    ogg_sync_clear(&mSync);
}

// Frees the decoding state and makes the info and comment structures fresh for another header
// pass. The index, the frame count and the source position are left alone, so callers deal with
// those themselves.
void TheoraStreamDecoder::Reset()
{
    if (mDecoder) {
        th_decode_free(mDecoder);
        mDecoder = nullptr;
    }
    if (mSetup) {
        th_setup_free(mSetup);
        mSetup = nullptr;
    }
    if (mStreamInitialised) {
        ogg_stream_clear(&mStream);
        mStreamInitialised = false;
    }
    th_info_clear(&mInfo);
    th_comment_clear(&mComment);
    th_info_init(&mInfo);
    th_comment_init(&mComment);
    ogg_sync_reset(&mSync);
    mEndOfFile = false;
}

// Gives out buffered pages before it reads more. The page points into the buffer of mSync, so it
// must be used or fed to a stream before the next call.
bool TheoraStreamDecoder::NextPage(ogg_page& page)
{
    for (;;) {
        const int result = ogg_sync_pageout(&mSync, &page);
        if (result == 1)
            return true;
        if (result < 0)
            continue; // skipped bytes that were no page
        if (mEndOfFile)
            return false;
        char* buffer = ogg_sync_buffer(&mSync, kReadChunk);
        const int n = buffer ? mSource.Read(buffer, kReadChunk) : 0;
        if (n <= 0) {
            // The loop goes round once more after this, and the flag then ends it. It stays set
            // until Reset or ResumeAfterPage clears it.
            mEndOfFile = true;
            continue;
        }
        ogg_sync_wrote(&mSync, n);
    }
}

bool TheoraStreamDecoder::Open(std::string& error)
{
    Reset();
    mIndex.clear();
    mFrameCount = 0;
    mSource.Seek(0);
    if (!ReadHeaders(error))
        return false;
    // Needs the setup data, which is complete only after all three headers have been parsed.
    mDecoder = th_decode_alloc(&mInfo, mSetup);
    if (!mDecoder) {
        error = "the decoder could not be set up";
        return false;
    }
    // Callers divide by both parts of the frame rate to convert between frames and seconds.
    if (mInfo.pic_width == 0 || mInfo.pic_height == 0 || mInfo.fps_numerator == 0 || mInfo.fps_denominator == 0) {
        error = "the stream has no picture size or frame rate";
        return false;
    }
    return true;
}

// Works in two phases: the opening pages are tried one by one until a stream accepts its first
// packet as a Theora header, then the other two headers are read from that stream alone.
bool TheoraStreamDecoder::ReadHeaders(std::string& error)
{
    ogg_page page;
    ogg_packet packet;
    int headers = 0;

    // The first pages of an Ogg file start its streams; find the Theora one.
    for (;;) {
        if (!NextPage(page)) {
            error = "no Theora stream";
            return false;
        }
        if (!ogg_page_bos(&page)) {
            if (!mStreamInitialised) {
                error = "no Theora stream";
                return false;
            }
            // This page ends the search but may already carry the next headers of the stream, so
            // it is fed in before the loop is left.
            if (ogg_page_serialno(&page) == mSerial)
                ogg_stream_pagein(&mStream, &page);
            break;
        }
        if (mStreamInitialised)
            continue;
        // Each opening page gets a trial stream of its own, because packets can be taken only from
        // a stream with the matching serial number.
        ogg_stream_state candidate;
        ogg_stream_init(&candidate, ogg_page_serialno(&page));
        ogg_stream_pagein(&candidate, &page);
        if (ogg_stream_packetout(&candidate, &packet) == 1 && th_decode_headerin(&mInfo, &mComment, &mSetup, &packet) > 0) {
            // A plain struct copy moves the ownership, so candidate must not be cleared on this
            // path.
            mStream = candidate; // takes over its buffers
            mStreamInitialised = true;
            mSerial = ogg_page_serialno(&page);
            headers = 1;
        } else {
            ogg_stream_clear(&candidate);
        }
    }

    while (headers < 3) {
        const int result = ogg_stream_packetout(&mStream, &packet);
        if (result < 0) {
            error = "damaged Theora headers";
            return false;
        }
        // A header can span several pages; 0 means that the packet needs more data.
        if (result == 0) {
            if (!NextPage(page)) {
                error = "the Theora headers are incomplete";
                return false;
            }
            if (ogg_page_serialno(&page) == mSerial)
                ogg_stream_pagein(&mStream, &page);
            continue;
        }
        if (th_decode_headerin(&mInfo, &mComment, &mSetup, &packet) <= 0) {
            error = "damaged Theora headers";
            return false;
        }
        ++headers;
    }
    return true;
}

// Reads page headers and segment tables only and jumps over the bodies. It needs the decoder that
// Open creates, to turn granule positions into frame numbers.
void TheoraStreamDecoder::BuildIndex()
{
    mIndex.clear();
    mFrameCount = 0;
    mCutShort = false;
    // libogg has already buffered the bytes before this position, so reading must go on exactly
    // here afterwards.
    const std::int64_t resume = mSource.Tell();
    const std::int64_t size = mSource.GetSize();
    std::int64_t offset = 0;
    unsigned char header[kPageHeaderSize];
    unsigned char lacing[255];
    bool damaged = false;
    bool lastPageSeen = false;
    while (offset + kPageHeaderSize <= size) {
        mSource.Seek(offset);
        if (ReadFully(mSource, header, kPageHeaderSize) != kPageHeaderSize)
            break;
        if (std::memcmp(header, "OggS", 4) != 0 || header[4] != 0) {
            damaged = true;
            break;
        }
        const int segments = header[26];
        if (ReadFully(mSource, lacing, segments) != segments)
            break;
        // The body length is the sum of the table: entries 255, 255 and 10 make 520 bytes, and the
        // page takes 27 + 3 + 520 = 550.
        std::int64_t body = 0;
        for (int i = 0; i < segments; ++i)
            body += lacing[i];
        const bool whole = offset + kPageHeaderSize + segments + body <= size;
        // Compared as int because libogg gives serial numbers as int.
        const bool ours = static_cast<int>(Le32(header + 14)) == mSerial;
        const std::int64_t granule = Le64(header + 6);
        // A page the file cuts holds the frames its position counts only in part.
        if (ours && whole && granule != -1) {
            const std::int64_t frame = th_granule_frame(mDecoder, granule);
            // Out-of-order positions make the index useless past them.
            if (frame >= 0) {
                // LastPageBefore searches by halves and needs ascending frame numbers. Equal ones
                // are accepted.
                if (frame > kMaxFrameNumber || (!mIndex.empty() && frame < mIndex.back().lastFrame)) {
                    damaged = true;
                    break;
                }
                mIndex.push_back({offset, granule, frame});
            }
        }
        // The end-of-stream flag marks the stream's last page.
        if (ours && whole && (header[5] & 0x04) != 0)
            lastPageSeen = true;
        offset += kPageHeaderSize + segments + body;
    }
    // Frames count from 0: a last frame 299 means 300 frames.
    if (!mIndex.empty())
        mFrameCount = mIndex.back().lastFrame + 1;
    // A header or table that could not be read in full also counts as cut, not as damage.
    mCutShort = !damaged && !lastPageSeen;
    mSource.Seek(resume);
}

bool TheoraStreamDecoder::Restart()
{
    // Open clears the index and the frame count. They are set aside and put back, even after a
    // failure, so that the file need not be walked again.
    std::vector<IndexedPage> index;
    index.swap(mIndex);
    const std::int64_t frames = mFrameCount;
    std::string error;
    const bool ok = Open(error);
    mIndex.swap(index);
    mFrameCount = frames;
    return ok;
}

const TheoraStreamDecoder::IndexedPage* TheoraStreamDecoder::LastPageBefore(std::int64_t frame) const
{
    // Finds the first page that reaches the frame; the one before it is the answer. With last
    // frames 10, 20 and 30, frame 21 gives the page ending at 20, frame 20 the one ending at 10,
    // and frame 10 gives null.
    auto it = std::lower_bound(mIndex.begin(), mIndex.end(), frame,
                               [](const IndexedPage& page, std::int64_t f) { return page.lastFrame < f; });
    if (it == mIndex.begin())
        return nullptr;
    return &*(it - 1);
}

void TheoraStreamDecoder::ResumeAfterPage(const IndexedPage& page)
{
    // Bytes and packets buffered from the old position must go before the source moves, or they
    // would be mixed with the new ones.
    ogg_sync_reset(&mSync);
    ogg_stream_reset(&mStream);
    mEndOfFile = false;
    mSource.Seek(page.offset);
    ogg_page found;
    if (!NextPage(found))
        return;
    // The page is fed in, not skipped, because a packet that starts on it may continue on the next
    // one.
    if (ogg_page_serialno(&found) == mSerial)
        ogg_stream_pagein(&mStream, &found);
    // The packets ending on this page are before the frames wanted.
    ogg_packet packet;
    while (ogg_stream_packetout(&mStream, &packet) != 0) {
    }
    // The decoder numbers the next frame from the position it is given:
    // that of the frame after the page's last one.
    ogg_int64_t granule = page.granulePosition;
    // The test keeps the addition from overflowing.
    if (granule < std::numeric_limits<ogg_int64_t>::max())
        ++granule;
    th_decode_ctl(mDecoder, TH_DECCTL_SET_GRANPOS, &granule, sizeof granule);
}

void TheoraStreamDecoder::SeekToFrame(std::int64_t frame)
{
    // The key frame of the last page before the frame is at or before the
    // frame's own key frame; decoding starts at the page before it.
    const IndexedPage* before = LastPageBefore(frame);
    if (before) {
        const int shift = mInfo.keyframe_granule_shift;
        // The low bits count the frames since the key frame, so clearing them leaves the key
        // frame's own position: with a shift of 6, 0x1005 becomes 0x1000. A shift out of range
        // gives 0, which ends in a restart below.
        const std::int64_t keyGranule = shift >= 0 && shift < 63 ? (before->granulePosition >> shift) << shift : 0;
        const std::int64_t keyFrame = th_granule_frame(mDecoder, keyGranule);
        if (const IndexedPage* start = keyFrame > 0 ? LastPageBefore(keyFrame) : nullptr) {
            ResumeAfterPage(*start);
            return;
        }
    }
    // Without a page to resume after, decoding starts again from the first frame, which is slower
    // but reaches any frame.
    Restart();
}

bool TheoraStreamDecoder::DecodeNext(std::int64_t& frame, th_ycbcr_buffer* picture)
{
    if (!mDecoder)
        return false;
    ogg_packet packet;
    ogg_page page;
    for (;;) {
        const int result = ogg_stream_packetout(&mStream, &packet);
        if (result == 0) {
            if (!NextPage(page))
                return false;
            if (ogg_page_serialno(&page) == mSerial)
                ogg_stream_pagein(&mStream, &page);
            continue;
        }
        if (result < 0)
            continue; // a gap in the data
        ogg_int64_t granule = -1;
        const int decoded = th_decode_packetin(mDecoder, &packet, &granule);
        // A duplicate frame repeats the previous picture but has its own number, so it counts.
        // Packets that fail to decode are passed over.
        if (decoded != 0 && decoded != TH_DUPFRAME)
            continue;
        const std::int64_t number = th_granule_frame(mDecoder, granule);
        if (number < 0)
            continue;
        frame = number;
        if (picture && th_decode_ycbcr_out(mDecoder, *picture) != 0)
            continue;
        return true;
    }
}
