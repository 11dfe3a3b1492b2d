#pragma once

#include "plugin/model/Action.h"
#include "plugin/ServerRequester.h"

namespace Korvel
{
// A request that runs on a worker queue; cancelling the action aborts the request.
class ServerRequestAction : public ServerRequester, public Action
{
public:
    void cancel() override { cancelRequest(); }
};
} // namespace Korvel
