#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/SettingsStore.h"

namespace kvx {

// Settings held in memory, for tests: it can refuse to open, refuse writes and
// hold a value that is not a string. Used from one thread; the store must
// outlive the keys it opens.
class MemorySettingsStore final : public SettingsStore {
public:
    std::unique_ptr<SettingsKey> open() override;

    void setOpenFails(bool fails) { mOpenFails = fails; }
    void setWriteFails(bool fails) { mWriteFails = fails; }

    void setString(std::string_view name, std::string_view text);
    // A value of another type (as a number or binary data would be).
    void setOther(std::string_view name);
    void remove(std::string_view name);
    SettingsValue value(std::string_view name) const;

    int openCount() const { return mOpenCount; }  // successful opens
    int writeCount() const { return mWriteCount; }  // successful writes

private:
    class Key;

    std::map<std::string, SettingsValue, std::less<>> mValues;
    bool mOpenFails = false;
    bool mWriteFails = false;
    int mOpenCount = 0;
    int mWriteCount = 0;
};

}  // namespace kvx
