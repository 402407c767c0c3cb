#include "NotePlacement.h"

#include <gtest/gtest.h>

#include <vector>

TEST(PlaceOffOtherNotes, StepsOffEachNoteAtTheSameEdgeInCreationOrder) {
    const struct {
        const char* Name;
        QPoint Start;
        std::vector<QPoint> Others;
        QPoint Place;
    } cases[] = {
        {"no other note", {23, 17}, {}, {23, 17}},
        {"one at the same place", {23, 17}, {{23, 17}}, {37, 31}},
        {"two in walking order", {23, 17}, {{23, 17}, {37, 31}}, {51, 45}},
        // The walk goes once: a note passed before the new one stepped onto its place is not looked at again.
        {"two in the opposite order", {23, 17}, {{37, 31}, {23, 17}}, {37, 31}},
        {"same left only", {23, 17}, {{23, 90}}, {37, 17}},
        {"same top only", {23, 17}, {{200, 17}}, {23, 31}},
        {"left and top from two notes", {23, 17}, {{23, 500}, {700, 17}}, {37, 31}},
        {"left matched again after each step", {23, 17}, {{23, 0}, {37, 0}, {51, 0}}, {65, 17}},
        {"off the screen's edge", {-14, -14}, {{-14, -14}}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PlaceOffOtherNotes(c.Start, c.Others), c.Place);
    }
}

TEST(CenterOnPoint, CentresAndKeepsTheWindowOnTheScreen) {
    const QSize screen(1024, 768);
    const struct {
        const char* Name;
        QSize Size;
        QPoint Point;
        QPoint TopLeft;
    } cases[] = {
        {"middle", {201, 70}, {512, 384}, {412, 349}},
        {"odd size", {201, 71}, {100, 100}, {0, 65}},
        {"top left", {201, 70}, {10, 10}, {0, 0}},
        {"top right", {201, 70}, {1020, 5}, {823, 0}},
        {"bottom left", {201, 70}, {3, 760}, {0, 698}},
        {"bottom right", {201, 70}, {1023, 767}, {823, 698}},
        {"larger than the screen", {1200, 900}, {512, 384}, {-176, -132}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CenterOnPoint(c.Size, c.Point, screen), c.TopLeft);
    }
}
