#pragma once
#include "TfmConnectBase.h"

// The connection dialog of the protocol database.
class TfmViewDB_ProtConnect : public TfmConnectBase {
    Q_OBJECT
  public:
    explicit TfmViewDB_ProtConnect(AppContext& ctx, QWidget* parent = nullptr)
        : TfmConnectBase(ctx, DbKind::Prot, parent) {}
};
