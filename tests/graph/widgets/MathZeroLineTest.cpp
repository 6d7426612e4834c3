// The math channel's zero line kept in divisions above the plot's centre: on
// a plot of another size (the window's, the splitter's) it stays at its
// divisions, and the fill draws the trace from there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "graph/CGraphLayout.h"
#include "support/widgets/EventWaits.h"
#include "support/widgets/GraphPaneHarness.h"

namespace kvx {
namespace {

class MathZeroLineTest : public ::testing::Test, public test::StoredPaneHarness {
protected:
    void SetUp() override {
        attachNewStore(1024, 768);
        ASSERT_TRUE(model->setChannelCount(2));
        graph.setDisplayMode(DisplayMode::TimeGraph);
        MathChannel math;
        math.enabled = true;
        math.zeroDivisions = 1.5;
        model->setMathChannel(math);
    }
    void TearDown() override { detachStore(); }

    // The zero line 1.5 divisions above the centre of the plot as it is now
    // (within the pixel the rounding takes), and the fill's math trace on it.
    void expectOneAndAHalfDivisionsUp() const {
        const Rect plot = graph.layout().plot();
        const MathChannel& math = model->mathChannel();
        EXPECT_EQ(math.zeroDivisions, 1.5);
        EXPECT_NEAR(math.zeroY, (plot.top + plot.bottom) / 2.0 - 1.5 * plot.height() / 8.0, 1.0);
        EXPECT_EQ(model->fillRequest(0, static_cast<std::uint16_t>(plot.width())).math.zeroY, math.zeroY)
            << "the trace is drawn from the same row";
    }
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(p), graph.mapToGlobal(QPointF(p)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&graph, &event);
    }
};

TEST_F(MathZeroLineTest, ZeroLineKeepsItsDivisionsWhereverThePlotGoes) {
    expectOneAndAHalfDivisionsUp();

    const struct {
        int width, height;
    } sizes[] = {{800, 600}, {1280, 1024}, {640, 480}, {1024, 768}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        const int height = graph.layout().plotHeight();
        graph.resize(size.width, size.height);
        ASSERT_TRUE(test::waitFor([&] { return graph.size() == QSize(size.width, size.height); }));
        EXPECT_NE(graph.layout().plotHeight(), height);
        expectOneAndAHalfDivisionsUp();
    }

    graph.changeObdRowCount(4);
    expectOneAndAHalfDivisionsUp();
    const Rect& splitter = graph.layout().hitTable()[static_cast<std::size_t>(hit::kSplitter)];
    const QPoint grip((splitter.left + splitter.right) / 2, (splitter.top + splitter.bottom) / 2);
    const int bottom = graph.layout().plot().bottom;
    mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    mouse(QEvent::MouseMove, grip - QPoint(0, 120), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, grip - QPoint(0, 120), Qt::NoButton);
    ASSERT_NE(graph.layout().plot().bottom, bottom) << "the splitter moved the plot";
    expectOneAndAHalfDivisionsUp();
}

}  // namespace
}  // namespace kvx
