#pragma once
#include "TfmConnectBase.h"

// The connection dialog of the personnel database.
class TfmViewDB_PersConnect : public TfmConnectBase {
    Q_OBJECT
  public:
    explicit TfmViewDB_PersConnect(AppContext& ctx, QWidget* parent = nullptr)
        : TfmConnectBase(ctx, DbKind::Person, parent) {}
};
