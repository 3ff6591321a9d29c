#pragma once
// Reading a Theora stream out of an Ogg file: the headers, a page index
// for seeking and the frame count, and the decoded frames in order.

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/theora/theora_data_source.h"

class TheoraStreamDecoder {
public:
    explicit TheoraStreamDecoder(TheoraDataSource& source);
    ~TheoraStreamDecoder();
    TheoraStreamDecoder(const TheoraStreamDecoder&) = delete;
    TheoraStreamDecoder& operator=(const TheoraStreamDecoder&) = delete;

    // Reads the headers from the start of the file and stands at the first
    // frame; false (with the reason in error) when the file holds no usable
    // Theora stream.
    bool Open(std::string& error);
    // Indexes the pages of the stream (the position to decode from stays).
    void BuildIndex();
    // Frames in the file, from the last indexed page; 0 when unknown.
    std::int64_t GetFrameCount() const { return mFrameCount; }
    // The index walked the pages to the end of the file without finding the
    // stream's last page whole: the file was cut. (A walk that damage stops
    // earlier does not tell.)
    bool IsCutShort() const { return mCutShort; }
    const th_info& GetInfo() const { return mInfo; }

    // Back to the first frame.
    bool Restart();
    // Stands before a key frame at or before frame, so that decoding on
    // reaches it.
    void SeekToFrame(std::int64_t frame);

    // Decodes the next frame: its number and, with picture set, its planes.
    // False at the end of the stream.
    bool DecodeNext(std::int64_t& frame, th_ycbcr_buffer* picture);

private:
    struct IndexedPage {
        std::int64_t offset;
        std::int64_t granulePosition;
        std::int64_t lastFrame; // of the last packet that ends on the page
    };

    void Reset();
    bool NextPage(ogg_page& page);
    bool ReadHeaders(std::string& error);
    // Stands after the page at offset, numbering the following frames on
    // from its granule position.
    void ResumeAfterPage(const IndexedPage& page);
    // The last indexed page whose last frame is before frame, or null.
    const IndexedPage* LastPageBefore(std::int64_t frame) const;

    TheoraDataSource& mSource;
    ogg_sync_state mSync{};
    ogg_stream_state mStream{};
    bool mStreamInitialised = false;
    int mSerial = 0;
    th_info mInfo{};
    th_comment mComment{};
    th_setup_info* mSetup = nullptr;
    th_dec_ctx* mDecoder = nullptr;
    bool mEndOfFile = false;
    std::vector<IndexedPage> mIndex;
    std::int64_t mFrameCount = 0;
    bool mCutShort = false;
};
