/*
 * Reads typed values out of a JSON object and checks them, keeping one error text for the whole
 * run. Each typed read returns true only when it stored a value in its output; an absent field and
 * a bad one both return false and leave the output as it was, so a default set beforehand
 * survives. Only a bad field records an error, so callers tell the two apart with failed() after
 * their reads.
 */
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kvx::sim {

// Reads scenario JSON fields; collects the first error with the path of the field it concerns.
class ScenarioReader {
public:
    bool failed() const { return !mError.empty(); }
    const std::string& error() const { return mError; }

    // Later errors are dropped, so the order of the calls decides which one is reported. An empty
    // path leaves the message without a prefix.
    void fail(const std::string& path, const std::string& what) {
        if (mError.empty()) mError = path.empty() ? what : path + ": " + what;
    }

    // Rejects keys outside `known`, which are most often misspelt names.
    void onlyKeys(const nlohmann::json& object, const std::string& path, std::initializer_list<std::string_view> known) {
        // The value must be a JSON object: key() throws on the iterator of an array.
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool found = false;
            for (std::string_view k : known) found = found || it.key() == k;
            if (!found) fail(path, "unknown field \"" + it.key() + "\"");
        }
    }

    bool number(const nlohmann::json& object, const char* key, const std::string& path, double& out) {
        const auto it = object.find(key);
        if (it == object.end()) return false;
        if (!it->is_number()) {
            fail(path + "." + key, "must be a number");
            return false;
        }
        const double value = it->get<double>();
        if (!std::isfinite(value)) {
            fail(path + "." + key, "must be a finite number");
            return false;
        }
        out = value;
        return true;
    }

    bool integer(const nlohmann::json& object, const char* key, const std::string& path, long long min, long long max,
                 long long& out) {
        const auto it = object.find(key);
        if (it == object.end()) return false;
        // Looks at how the number was written: 5 passes, while 5.0 is a floating-point value and
        // fails.
        if (!it->is_number_integer()) {
            fail(path + "." + key, "must be a whole number");
            return false;
        }
        // An unsigned value above the signed 64-bit maximum would turn negative when converted, so
        // it becomes max + 1 and fails the range check below.
        const long long value = it->is_number_unsigned() && it->get<unsigned long long>() > 0x7FFFFFFFFFFFFFFFull
                                    ? max + 1
                                    : it->get<long long>();
        if (value < min || value > max) {
            fail(path + "." + key, "must be between " + std::to_string(min) + " and " + std::to_string(max));
            return false;
        }
        out = value;
        return true;
    }

    bool flag(const nlohmann::json& object, const char* key, const std::string& path, bool& out) {
        const auto it = object.find(key);
        if (it == object.end()) return false;
        if (!it->is_boolean()) {
            fail(path + "." + key, "must be true or false");
            return false;
        }
        out = it->get<bool>();
        return true;
    }

    bool text(const nlohmann::json& object, const char* key, const std::string& path, std::size_t maxLength, std::string& out) {
        const auto it = object.find(key);
        if (it == object.end()) return false;
        if (!it->is_string()) {
            fail(path + "." + key, "must be a text");
            return false;
        }
        const std::string& value = it->get_ref<const std::string&>();
        // The limit counts UTF-8 bytes, so an accented letter takes two or more.
        if (value.size() > maxLength) {
            fail(path + "." + key, "is longer than " + std::to_string(maxLength) + " characters");
            return false;
        }
        out = value;
        return true;
    }

private:
    std::string mError;
};

}  // namespace kvx::sim
