#pragma once

namespace quillmark::appkit
{
/** One HTTP GET of the update checker. Every call but `cancel` comes from the checker's
    thread; `cancel` may come from any thread and makes `open` and `read` fail at once. */
class UpdateRequest
{
public:
    virtual ~UpdateRequest() = default;

    /** True when connected (an answer of any status came back). */
    virtual bool open() = 0;
    virtual int statusCode() = 0;
    /** Bytes read into `buffer`, 0 or less when nothing more comes. */
    virtual int read (char* buffer, int byteCount) = 0;
    /** True when the whole body has been read. */
    virtual bool isComplete() = 0;
    virtual void cancel() = 0;
};
} // namespace quillmark::appkit
