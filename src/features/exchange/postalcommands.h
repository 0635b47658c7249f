#pragma once

// "zp1" and "zp2" on the basic input screen: the address item filled from the postal code item through the
// postal-code file, and the postal code item from the address item.
namespace shell {

class CommandDispatcher;
class WorkSession;

// Registers "zp1" and "zp2" with the application's dispatcher.
void registerPostalCommands(CommandDispatcher &commands, WorkSession &session);

void zipToAddress(WorkSession &session);
void addressToZip(WorkSession &session);

} // namespace shell
