// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <functional>
#include <utility>
#include <vector>

namespace zubrik {

// Rooms that work in the background, taken together: idle while every one of them is, and
// saying so once the last of them became idle. Each room says for itself when it became idle,
// so nothing is looked at between those moments. A room joins with add() and leaves when it
// goes (or with remove()).
class AllIdle : public QObject {
    Q_OBJECT
public:
    explicit AllIdle(QObject* parent = nullptr) : QObject(parent) {}

    // The room is idle while `idle` holds, and emits `said` (a signal of its) once it turned
    // so.
    template <typename Room, typename Signal>
    void add(const Room* room, std::function<bool()> idle, Signal said) {
        rooms_.push_back(Member{room, std::move(idle)});
        connect(room, said, this, &AllIdle::look);
        connect(room, &QObject::destroyed, this, [this, room] { remove(room); });
    }
    // A room with idle() and becameIdle() of its own.
    template <typename Room>
    void add(const Room* room) {
        add(
            room, [room] { return room->idle(); }, &Room::becameIdle);
    }
    // A room that says whether it is busy (isListing(), say), and `said` once it is not.
    template <typename Room, typename Signal>
    void addBusy(const Room* room, bool (Room::*busy)() const, Signal said) {
        add(
            room, [room, busy] { return !(room->*busy)(); }, said);
    }
    // The room no longer counts; if it was the last one busy, becameIdle follows.
    void remove(const QObject* room);

    bool idle() const;

signals:
    // The last busy room became idle (or left): idle() holds.
    void becameIdle();

private:
    struct Member {
        const QObject* room = nullptr;
        std::function<bool()> idle;
    };

    // A room became idle: so may all of them be now.
    void look();

    std::vector<Member> rooms_;
};

}  // namespace zubrik
