// The game server's two requests; filled in with the server requests.
#pragma once

class ServerLink {};
