#pragma once

#include <chrono>
#include <thread>

#include "acquisition/ReaderThread.h"

namespace kvx {

class CommandProtocol;
class ConvertTarget;
class DeviceLink;
class Event;
class NotificationDispatcher;
class Prompts;

// The data stream's part of the device sequences, one implementation for the
// window's commands (app/AcquisitionController) and the command-line tool:
// connect starts the reader thread (which starts the converter), START sends
// the stream command and resumes the reader, STOP sends the stop command and
// waits until the reader has settled, disconnect ends the reader. It owns the
// reader thread and its parameter block. Every wait serves the sends of the
// workers when the caller passes the dispatcher of the thread it runs on.
class AcquisitionSequence {
public:
    // How long a stop waits for the packets of the stopped stream still on their
    // way into the store (a full packet ring decodes in a few milliseconds).
    static constexpr std::chrono::milliseconds kSettleTimeout{2000};

    AcquisitionSequence();
    // Ends a reader that still runs (the owner's disconnect comes first; this is the safety net).
    ~AcquisitionSequence();
    AcquisitionSequence(const AcquisitionSequence&) = delete;
    AcquisitionSequence& operator=(const AcquisitionSequence&) = delete;

    // Connect: starts the reader thread idle; its packets go to `target`, the
    // converter sets `needRecord` after every batch. `prompts` may be null.
    void startReader(DeviceLink& link, ConvertTarget& target, Event& needRecord, Prompts* prompts);
    bool readerStarted() const { return mReader.joinable(); }
    // START: the stream command, then the reader reads. False when the command failed.
    bool start(CommandProtocol& protocol);
    // STOP: the stop command, then settle(). False (and nothing else done) when the command failed.
    bool stop(CommandProtocol& protocol, NotificationDispatcher* dispatcher);
    // The end of a stream: the reader goes idle, and the wait lasts until it
    // holds no packet and the converter has emptied the packet ring (at most
    // kSettleTimeout), so nothing of the stream arrives in the store later.
    void settle(NotificationDispatcher* dispatcher);
    // Disconnect: the reader and its converter end; waits for them.
    void stopReader(NotificationDispatcher* dispatcher);

    const ReaderThreadParams& readerParams() const { return mParams; }

private:
    std::thread mReader;
    ReaderThreadParams mParams;
};

}  // namespace kvx
