#pragma once
#include "TfmConnectBase.h"

// The connection dialog of the question bank.
class TfmViewDBConnect : public TfmConnectBase {
    Q_OBJECT
  public:
    explicit TfmViewDBConnect(AppContext& ctx, QWidget* parent = nullptr)
        : TfmConnectBase(ctx, DbKind::Bank, parent) {}
};
