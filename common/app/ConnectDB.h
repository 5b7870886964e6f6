#pragma once
#include "DbKind.h"

class AppContext;

// Opens the connection of `kind` afresh and checks from the database's own SYS table that it is of
// version 2.2_DEMO and of the right kind. Shows its own message on every failure and returns whether
// the connection is open. In bankcraft a checked question bank also gives the current level.
bool ConnectDB(AppContext& ctx, DbKind kind);

// The rule every main-window action follows: an open connection is used as it is, without a check;
// a closed one goes through ConnectDB.
bool ensureConnected(AppContext& ctx, DbKind kind);
