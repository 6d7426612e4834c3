/*
 * Maps monitor names to bit numbers through one table shared by both kinds of engine and one table
 * for each kind; readinessBit() searches them and readinessBits() joins them into a mask, so a new
 * table row reaches both.
 */
#include "simulator/ReadinessNames.h"

namespace kvx::sim {
namespace {

struct Named {
    std::string_view name;
    unsigned bit;
};

constexpr Named kEvery[] = {{"misfire", 0}, {"fuelSystem", 1}, {"components", 2}};
constexpr Named kSpark[] = {{"catalyst", 8},      {"heatedCatalyst", 9}, {"evaporativeSystem", 10},
                            {"secondaryAir", 11}, {"acRefrigerant", 12}, {"oxygenSensor", 13},
                            {"oxygenSensorHeater", 14}, {"egrVvt", 15}};
// Bits 10 and 12 of a compression engine are reserved.
constexpr Named kCompression[] = {{"nmhcCatalyst", 8},      {"noxScr", 9},    {"boostPressure", 11},
                                  {"exhaustGasSensor", 13}, {"pmFilter", 14}, {"egrVvt", 15}};

template <std::size_t N>
std::optional<unsigned> find(const Named (&table)[N], std::string_view name) {
    for (const Named& n : table)
        if (n.name == name) return n.bit;
    return std::nullopt;
}

template <std::size_t N>
std::uint16_t bits(const Named (&table)[N]) {
    unsigned all = 0;
    for (const Named& n : table) all |= 1u << n.bit;
    return static_cast<std::uint16_t>(all);
}

}  // namespace

// A name that belongs only to the other kind of engine gives nullopt: pmFilter exists just for
// compression ignition.
std::optional<unsigned> readinessBit(std::string_view name, bool compressionIgnition) {
    if (const auto bit = find(kEvery, name)) return bit;
    return compressionIgnition ? find(kCompression, name) : find(kSpark, name);
}

// The shared bits give 0x0007; spark ignition adds 0xFF00 for 0xFF07, compression ignition 0xEB00
// for 0xEB07.
std::uint16_t readinessBits(bool compressionIgnition) {
    return static_cast<std::uint16_t>(bits(kEvery) | (compressionIgnition ? bits(kCompression) : bits(kSpark)));
}

}  // namespace kvx::sim
