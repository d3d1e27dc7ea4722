#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/frameWrapper.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/MiravoTypes.h"

namespace google::protobuf {
class Descriptor;
}

// Dispatcher of the desktop application's requests: joins the packs of one
// request, selects the operation by its id (main, sub and grand frame, each
// a signed byte) and composes the answer frames.
class CMiravoBase {
public:
    static constexpr size_t kSendBufferSize = 65536;
    static constexpr size_t kPackHeaderSize = 16;
    // Payload of a data answer that has no data.
    static constexpr size_t kEmptyDataSize = 20;

    // How an operation answers.
    enum class EAnswer : uint8_t { Sync, Data, None };

    // One request as a handler sees it.
    struct SRequest {
        signed char main = 0;
        signed char sub = 0;
        signed char grand = 0;
        uint16_t serial = 0;
        const char* header = nullptr;  // the first pack's 16 bytes
        const char* payload = nullptr;  // never null, possibly empty
        int length = 0;
        std::shared_ptr<_stFrameWrapper> frame;
    };
    // What a handler gives back: the result of a sync answer, or the bytes of
    // a data answer (20 zero bytes are sent when there are none).
    struct SOutcome {
        SReturn ret;
        std::vector<char> data;
    };
    using Handler = void (*)(CMiravoHelper& helper, const SRequest& request, SOutcome& outcome);

    using DescriptorFn = const google::protobuf::Descriptor* (*)();

    // One operation: sub frame and grand frame (kAnyGrand: every grand frame).
    struct SOperation {
        int sub = 0;
        int grand = 0;
        EAnswer answer = EAnswer::Sync;
        // Null until the operation is built: it then answers like an unknown
        // operation of its main frame.
        Handler handler = nullptr;
        // The request's message (null: the operation has none).
        DescriptorFn request = nullptr;
        // A data answer's message (null: raw bytes, or no data answer).
        DescriptorFn data = nullptr;
        // The operation's name; null: its request message's name.
        const char* name = nullptr;
    };
    static constexpr int kAnyGrand = 0x100;

    static CMiravoBase* getInstance();
    // Deletes the dispatcher once the threads that use it are joined; later
    // calls of getInstance return null.
    static void releaseInstance();

    virtual ~CMiravoBase();

    CMiravoHelper* getHelper() const { return m_pHelper; }
    void InitFinished(int stage);

    // A whole request; the packs stay the caller's.
    virtual std::vector<FrameWrapperPtr> bufferReceived(const std::vector<SPackData*>& packs,
                                                        std::shared_ptr<_stFrameWrapper> frame);
    // A request carried whole in one pack, answered on the receiving thread
    // when its operation may be; empty when not taken.
    std::vector<FrameWrapperPtr> preBufferReceived(SPackData* pack, std::shared_ptr<_stFrameWrapper> frame);

    // Composes a sync answer in the calling thread's send buffer; the frame length.
    int SyncAnswer(char main, char sub, char grand, unsigned short serial, SReturn ret);
    // The calling thread's send buffer: no two threads compose in the same one.
    static uint8_t* sendBuffer();
    // Cuts a data payload into answer frames appended to answers.
    void GetSendDataToHost(const char* payload, int length, const char* header, std::vector<FrameWrapperPtr>& answers);
    // The frame thread's own answers; null when the message serialises to nothing.
    virtual std::shared_ptr<_stFrameWrapper> DoSimpleSyncAnswer(int main, int sub, int grand, int serial, int result);

    // The operations of a main frame, 1 to 7.
    static const std::vector<SOperation>& operations(int main);

    CMiravoBase(const CMiravoBase&) = delete;
    CMiravoBase& operator=(const CMiravoBase&) = delete;

    // Deletes the dispatcher at exit when the service did not.
    class CGarbo {
    public:
        ~CGarbo() { CMiravoBase::releaseInstance(); }
    };

private:
    CMiravoBase();

    std::vector<FrameWrapperPtr> dispatch(const SRequest& request);
    void answer(const SRequest& request, EAnswer kind, SOutcome& outcome, std::vector<FrameWrapperPtr>& answers);
    void appendSync(const SRequest& request, const SReturn& ret, std::vector<FrameWrapperPtr>& answers);
    void appendData(const SRequest& request, const std::vector<char>& data, std::vector<FrameWrapperPtr>& answers);

public:
    CMiravoHelper* m_pHelper = nullptr;

private:
    std::string m_className = "CMiravoBase";
    static CGarbo garbo;
};
