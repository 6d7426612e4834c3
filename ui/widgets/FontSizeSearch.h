#pragma once

#include <QFont>

namespace kvx {

// The size search of the texts that must fit a box (the graph's scale labels
// and readouts, the OBD rows' labels): from 12 points down in steps of 0.1
// point, "Arial Black" above 10 points and "Arial" from 10 points down, the
// largest size whose font fits. A text grows with its size within one face,
// so each face's sizes are searched by halving.
class FontSizeSearch {
public:
    static constexpr int kLargestSize = 120;    // tenths of a point
    static constexpr int kLastHeavySize = 101;  // "Arial Black" down to here

    static QFont fontOfSize(int tenthsOfPoint);

    // The largest size from kLargestSize down to `smallest` whose font
    // `fits(font)`; smallest - 1 when none does.
    template <typename Fits>
    static int largestFitting(int smallest, Fits&& fits) {
        const int heavy = largestIn(kLastHeavySize, kLargestSize, fits);
        return heavy >= kLastHeavySize ? heavy : largestIn(smallest, kLastHeavySize - 1, fits);
    }

private:
    // Largest size in [low, high] that fits, or low - 1 when none does.
    template <typename Fits>
    static int largestIn(int low, int high, Fits& fits) {
        int best = low - 1;
        while (low <= high) {
            const int mid = low + (high - low) / 2;
            if (fits(fontOfSize(mid))) {
                best = mid;
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
        return best;
    }
};

}  // namespace kvx
