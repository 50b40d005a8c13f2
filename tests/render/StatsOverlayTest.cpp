// The frame statistics: the director's figures of the last frames and the overlay drawn over the scene
// while they are shown, which leaves the scene itself untouched.
#include "RenderTestScene.h"
#include "engine/render/LayerColor.h"

namespace {

const std::string kFont = "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf";

using StatsOverlayTest = rendertest::RenderTest;

TEST_F(StatsOverlayTest, TheFiguresDescribeTheLastFramesAndTheOverlayShowsThemOverTheScene) {
    eng::Director* director = eng::Director::getInstance();
    eng::LayerColor* field = eng::LayerColor::create({0, 0, 255, 255}, 100, 100);
    field->addChild(eng::Node::create());
    scene_->addChild(field);
    const eng::FrameStats drawn = frame();
    frame();
    eng::FrameReport report = director->getFrameReport();
    EXPECT_EQ(report.renderer, "software");
    EXPECT_EQ(report.nodes, 3u) << "the scene, the field and its child";
    EXPECT_EQ(report.drawCalls, drawn.drawCalls);
    EXPECT_EQ(report.triangles, drawn.triangles);
    EXPECT_GT(report.fps, 0);
    EXPECT_GE(report.updateMs, 0);
    EXPECT_GT(report.drawMs, 0);
    EXPECT_TRUE(rendertest::near(at(5, 95), {0, 0, 255, 255}));

    director->setStatsFont(kFont);
    director->setStatsExtra([] { return std::string("enemies 7"); });
    director->setDisplayStats(true);
    frame();
    // The dark box over the top-left corner, and the scene's own tree as it was.
    const eng::Color4B corner = at(1, 98);
    EXPECT_LT(corner.b, 128) << "the box darkens the field";
    EXPECT_GT(view_->getLastFrameStats().triangles, drawn.triangles);
    EXPECT_EQ(director->getFrameReport().nodes, 3u);

    director->setDisplayStats(false);
    frame();
    EXPECT_TRUE(rendertest::near(at(1, 98), {0, 0, 255, 255}));
    EXPECT_EQ(view_->getLastFrameStats().triangles, drawn.triangles);
}

}  // namespace
