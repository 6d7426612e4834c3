/*
 * Keeps settings in a map and hands out keys that work directly on it, so a write through one key
 * is seen at once by the others. The failure switches act on open() and on writes through a key;
 * setString() called on the store itself ignores them and is not counted.
 */
#include "platform/MemorySettingsStore.h"

namespace kvx {

class MemorySettingsStore::Key final : public SettingsKey {
public:
    explicit Key(MemorySettingsStore& store) : mStore(store) {}

    SettingsValue read(std::string_view name) const override { return mStore.value(name); }

    bool writeString(std::string_view name, std::string_view value) override {
        // Checked first, so a refused write changes neither the stored value nor the count.
        if (mStore.mWriteFails) return false;
        mStore.setString(name, value);
        ++mStore.mWriteCount;
        return true;
    }

private:
    MemorySettingsStore& mStore;
};

std::unique_ptr<SettingsKey> MemorySettingsStore::open() {
    if (mOpenFails) return nullptr;
    ++mOpenCount;
    return std::make_unique<Key>(*this);
}

void MemorySettingsStore::setString(std::string_view name, std::string_view text) {
    mValues.insert_or_assign(std::string(name), SettingsValue{SettingsValue::Kind::String, std::string(text)});
}

void MemorySettingsStore::setOther(std::string_view name) {
    mValues.insert_or_assign(std::string(name), SettingsValue{SettingsValue::Kind::Other, {}});
}

void MemorySettingsStore::remove(std::string_view name) {
    if (const auto it = mValues.find(name); it != mValues.end()) mValues.erase(it);
}

SettingsValue MemorySettingsStore::value(std::string_view name) const {
    const auto it = mValues.find(name);
    // A missing name gives a default-constructed SettingsValue, not an error.
    return it == mValues.end() ? SettingsValue{} : it->second;
}

}  // namespace kvx
