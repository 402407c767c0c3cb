// SPDX-License-Identifier: GPL-3.0-or-later
// Where windows of the notes program go on the screen: a new note off the places of the notes there are,
// the close question centred on a note, and a note whose caption strip no screen shows back within reach.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

// How far a new note steps right and down off another note's place.
constexpr int NewNoteStep = 14;

// The place of a new note that would open at Place, with the other notes at Others, in creation order. The
// notes are walked once in that order: a note with the same left edge moves the new one a step right, one
// with the same top edge a step down, each against the place reached so far.
QPoint PlaceOffOtherNotes(QPoint Place, const std::vector<QPoint>& Others);

// How far right of the last each round of new notes starts, when the cascade starts again at the top-left of
// the work area: the notes of two rounds never share a top-left corner.
constexpr int NewNoteRoundStep = NewNoteStep / 2;

// The place of a new note of Size that would open at Place: PlaceOffOtherNotes, as long as the note then lies
// inside WorkArea (the free part of its screen) and off Avoid (the tray icon). Where it would not, the
// cascade starts again at the top-left of the work area, stepping down and right as the notes above do, each
// round a NewNoteRoundStep further right; the note takes the first of those places where no other note's
// top-left corner lies, or the first of them when every one is taken. A note larger than the work area goes
// to its top-left corner. An empty WorkArea (no screen) leaves PlaceOffOtherNotes' answer.
QPoint PlaceNewNote(QPoint Place, QSize Size, const std::vector<QPoint>& Others, QRect WorkArea, QRect Avoid);

// The top-left corner that puts a window of Size with its centre on Point, as far as a screen of Screen
// allows; a window larger than the screen keeps its right or bottom edge on the screen's.
QPoint CenterOnPoint(QSize Size, QPoint Point, QSize Screen);

// The place of a note at Note on a desktop of Screens (their geometries). A note whose caption strip (its top
// NoteFoldedHeight rows, by which it is moved) overlaps some screen, if only by a pixel, stays where the user
// put it. One whose strip no screen shows (a monitor unplugged, a resolution lowered, a store from another
// machine) moves, keeping its size, the shortest way onto the screen nearest its strip: wholly onto it where
// it fits, else with its top-left corner on the screen's. Without any screen the note stays.
QRect KeptInReach(QRect Note, const std::vector<QRect>& Screens);
