// SPDX-License-Identifier: GPL-3.0-or-later
// The main form's store and the outside: a store in a folder that a sync tool keeps in step with other
// computers changes under the running program. The watch on the store and its folder notices it; the notes
// are merged with it three ways (StoreMerge.h) and saved at once, so that the other computers see the same.
#include "Unit1.h"

#include "Application.h"
#include "Forms.h"
#include "Journal.h"
#include "Menus.h"
#include "NotePlacement.h"
#include "StoreMerge.h"
#include "SysUtils.h"
#include "TextFile.h"
#include "Translations.h"
#include "Utf8Text.h"
#include "minForm.h"
#include "uNoteRec.h"

#include <QApplication>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

namespace {
// A note typed into this recently, and holding the keyboard focus, is being typed into: a change from
// outside waits for it.
constexpr qint64 TypingPauseMs = 2000;
// The check follows a change this much later: a sync tool's rename comes with a burst of events.
constexpr int CheckDelayMs = 200;
// While a change waits for typing to stop, it is tried again this often.
constexpr int DeferredRetryMs = 500;
} // namespace

void TfrmMain::WatchStore() {
    StoreCheckTimer = new QTimer(this);
    StoreCheckTimer->setObjectName(QStringLiteral("StoreCheckTimer"));
    StoreCheckTimer->setSingleShot(true);
    StoreCheckTimer->setInterval(CheckDelayMs);
    ConnectGuarded(StoreCheckTimer, &QTimer::timeout, this, FEnv.Failures, &TfrmMain::StoreChangedOutside);
    // inotify: no polling, and no wake-up while nothing changes. The folder too, since a sync tool replaces
    // the file by a rename, which ends the watch on the file itself.
    StoreWatcher = new QFileSystemWatcher(this);
    const QString store = QString::fromStdString(StoreFileName());
    const QString folder =
        QString::fromStdString(std::filesystem::path(StoreFileName()).parent_path().string());
    StoreWatcher->addPath(folder.isEmpty() ? QStringLiteral(".") : folder);
    StoreWatcher->addPath(store);
    const auto changed = [this] {
        if (!StoreCheckTimer->isActive()) StoreCheckTimer->start(CheckDelayMs);
    };
    connect(StoreWatcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(StoreWatcher, &QFileSystemWatcher::directoryChanged, this, changed);
}

void TfrmMain::StoreChangedOutside() {
    // The file replaced by a rename is watched anew.
    const QString store = QString::fromStdString(StoreFileName());
    if (StoreWatcher && !StoreWatcher->files().contains(store)) StoreWatcher->addPath(store);
    // A store that could not be read at start is not merged into: it goes aside at the next save.
    if (FStoreUnread) return;
    const TOutside outside = MergeOutside(false);
    if (outside == TOutside::Deferred) {
        StoreCheckTimer->start(DeferredRetryMs);
        return;
    }
    try {
        // The store's merge is written before the copies are merged: a copy is weighed against the store
        // as it is now, where the other side's versions stand.
        if (outside == TOutside::Merged) WriteStore();
        if (MergeConflictCopies() || !FMergedCopies.empty()) WriteStore();
    } catch (const std::exception&) {
        // Shown like any failed save; the merged notes are kept and saved with the next change.
        FNotesChanged = true;
        throw;
    }
}

std::vector<TMineNote> TfrmMain::MineNotes(const std::vector<Tmemlet*>& All) const {
    std::vector<TMineNote> mine;
    mine.reserve(All.size());
    for (const Tmemlet* note : All)
        mine.push_back({WrittenBack({EncodeNoteRecord(note, false), note->Text().toStdString()}),
                        BaseIndexOf(note->Tag())});
    return mine;
}

bool TfrmMain::BeingTypedInto(const Tmemlet* Note) const {
    const auto typed = FTypedAt.find(Note->Tag());
    if (typed == FTypedAt.end() || FClock.elapsed() - typed->second > TypingPauseMs) return false;
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == Note || Note->isAncestorOf(focus));
}

void TfrmMain::TakeStoredNote(Tmemlet* Note, const TStoredNote& Stored) {
    const std::string record =
        Stored.Record.size() < NoteRecordLength ? std::string(DefaultNoteRecord) : Stored.Record;
    const TNoteRecord r = ParseNoteRecord(record);
    Note->TakeRecord(r);
    const QString text = Utf8ToQString(Stored.Text);
    if (Note->Text() != text) Note->SetText(text);
    Note->SetPlace(KeptInReach(Note->Place(), ScreenGeometries()));
    if (r.Visible != Note->isVisible()) Note->ShowOrHide(r.Visible, true);
    if (QAction* sub = FindNoteMenu(Note->Tag())) SetMenuCaption(sub, Note->Caption());
}

TfrmMain::TOutside TfrmMain::MergeOutside(bool Force) {
    if (FStoreUnread) return TOutside::Unchanged;
    TStoreRead read = ReadStore(StoreFileName());
    // Gone for a moment (between a sync tool's delete and rename) or for good: the next save writes it.
    if (read.State == TStoreRead::Missing) return TOutside::Unchanged;
    const bool readable = read.State == TStoreRead::Whole || read.State == TStoreRead::Partial;
    if (readable && FBaseKnown && read.Size == FBaseSize && read.Digest == FBaseDigest)
        return TOutside::Unchanged;
    const std::vector<Tmemlet*> all = Notes();
    if (read.State != TStoreRead::Whole || (read.Size == 0 && !FBaseNotes.empty())) {
        // Half-synced, damaged or no file: never merged as a list of no notes. What cannot be read goes
        // aside, as at start, and the notes stay as they are, to be written at once.
        if (read.Size == 0 && read.State == TStoreRead::Whole) return TOutside::Merged;
        std::string aside;
        try {
            aside = SetAside(StoreFileName());
        } catch (const std::exception& E) {
            throw Exception(FillIn(tr("Not all of %1 could be read after another program changed it, and it "
                                      "could not be set aside: %2"),
                                   {StoreFileName(), E.what()}));
        }
        if (aside.empty()) return TOutside::Unchanged;
        ShowLater(std::make_exception_ptr(
            Exception(FillIn(tr("Not all of %1 could be read after another program changed it. It is kept as "
                                "%2; the notes stay as they were"),
                             {StoreFileName(), aside}))));
        return TOutside::Merged;
    }

    const std::vector<TStoredNote> theirs = WrittenBack(read.Notes);
    const std::vector<TMineNote> mine = MineNotes(all);
    const TMergeResult result = MergeNotes(FBaseNotes, mine, theirs, TMergeSource::Store, FSeen);
    if (!Force)
        for (const auto& [m, note] : result.Updated)
            if (BeingTypedInto(all[m])) return TOutside::Deferred;
    for (const auto& [m, note] : result.Updated) {
        FMergeChanged.insert(all[m]->Tag());
        TakeStoredNote(all[m], note);
    }
    for (const std::size_t m : result.Closed) {
        FMergeChanged.insert(all[m]->Tag());
        all[m]->close();
    }
    for (const TStoredNote& note : result.Added)
        CreateNote(note.Record, Utf8ToQString(note.Text), true);

    // The file holds the notes already (in its own order, maybe): it is the base now, and nothing is written,
    // so that two computers never write the same notes back and forth.
    const std::vector<Tmemlet*> now = Notes();
    const std::vector<TMineNote> merged = MineNotes(now);
    std::vector<TStoredNote> mergedNotes;
    mergedNotes.reserve(merged.size());
    for (const TMineNote& m : merged)
        mergedNotes.push_back(m.Note);
    if (!SameNotes(mergedNotes, theirs)) return TOutside::Merged;
    const std::vector<int> at = MatchNotes(mergedNotes, theirs);
    FBase.clear();
    FMergeChanged.clear();
    for (std::size_t i = 0; i < now.size(); ++i)
        FBase[now[i]->Tag()] = {at[i], NoteDigest(read.Notes[at[i]])};
    FBaseNotes = theirs;
    FBaseKnown = true;
    FBaseSize = read.Size;
    FBaseDigest = read.Digest;
    return TOutside::Unchanged;
}

bool TfrmMain::MergeConflictCopies() {
    namespace fs = std::filesystem;
    const fs::path store(StoreFileName());
    const std::string storeName = store.filename().string();
    std::error_code ec;
    std::vector<std::string> copies;
    for (fs::directory_iterator it(store.parent_path().empty() ? fs::path(".") : store.parent_path(), ec),
         end;
         !ec && it != end; it.increment(ec))
        if (IsConflictCopyName(storeName, it->path().filename().string()))
            copies.push_back(it->path().string());
    std::sort(copies.begin(), copies.end());
    bool changed = false;
    for (const std::string& copy : copies) {
        if (std::find(FMergedCopies.begin(), FMergedCopies.end(), copy) != FMergedCopies.end()) continue;
        // A copy that cannot be read whole stays where it is, for the user.
        const TStoreRead read = ReadStore(copy);
        if (read.State != TStoreRead::Whole) continue;
        const std::vector<TStoredNote> copied = WrittenBack(read.Notes);
        const TMergeResult result =
            MergeNotes(FBaseNotes, MineNotes(Notes()), copied, TMergeSource::ConflictCopy, FSeen);
        for (const TStoredNote& note : result.Added)
            CreateNote(note.Record, Utf8ToQString(note.Text), true);
        changed = changed || !result.Added.empty();
        FMergedCopies.push_back(copy);
    }
    return changed;
}

int TfrmMain::BaseIndexOf(int Tag) const {
    const auto base = FBase.find(Tag);
    if (base == FBase.end() || base->second.Index < 0 ||
        static_cast<std::size_t>(base->second.Index) >= FBaseNotes.size())
        return -1;
    return base->second.Index;
}

void TfrmMain::MarkReplacedVersions(const std::vector<Tmemlet*>& All,
                                    const std::vector<TStoredNote>& ReadBack) {
    std::set<int> open;
    for (std::size_t i = 0; i < All.size(); ++i) {
        const int tag = All[i]->Tag();
        open.insert(tag);
        const int index = BaseIndexOf(tag);
        if (index < 0 || FMergeChanged.count(tag)) continue;
        if (!(ReadBack[i] == FBaseNotes[index])) FSeen.insert(NoteDigest(FBaseNotes[index]));
    }
    // Closed by the user since: what the store held of them is old too.
    for (const auto& [tag, base] : FBase)
        if (const int index = BaseIndexOf(tag); !open.count(tag) && !FMergeChanged.count(tag) && index >= 0)
            FSeen.insert(NoteDigest(FBaseNotes[index]));
}

void TfrmMain::RemoveMergedCopies() {
    for (const std::string& copy : FMergedCopies)
        if (std::remove(copy.c_str()) != 0 && errno != ENOENT)
            std::fprintf(stderr, "Memlets: %s\n",
                         FillIn(tr("%1 could not be removed after it was merged"), {copy}).c_str());
    FMergedCopies.clear();
}
