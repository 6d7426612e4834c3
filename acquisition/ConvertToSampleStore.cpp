/*
 * Hands the converter's finished blocks on to a sample store held by reference, which must
 * therefore outlive this object.
 */
#include "acquisition/ConvertToSampleStore.h"

#include "acquisition/SampleStore.h"

namespace kvx {

ConvertToSampleStore::ConvertToSampleStore(SampleStore& store, std::function<void()> requestRepaint)
    : mStore(store), mRequestRepaint(std::move(requestRepaint)) {}

PacketScaling ConvertToSampleStore::packetScaling() {
    return packetScalingFor(mStore.channelCount(), mStore.view().channels);
}

void ConvertToSampleStore::appendBlock(const SampleBlock& block) { (void)mStore.appendBlock(block); }

void ConvertToSampleStore::requestRepaint() {
    // Calling an empty std::function would throw, so without a callback the request is dropped.
    if (mRequestRepaint) mRequestRepaint();
}

}  // namespace kvx
