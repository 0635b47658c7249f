#pragma once

// "zp1" and "zp2" on the basic input screen: the address item filled from the postal code item through the
// postal-code file, and the postal code item from the address item; the address while the postal code is
// typed.
namespace shell {

class CommandDispatcher;
class WorkSession;

// Registers "zp1" and "zp2" with the application's dispatcher, and, with 初期値設定's "住所を自動入力" on
// (platform::userkeys::kAddressWhileTyping), fills the empty address item from the postal-code file when
// the seventh digit of a postal code is typed into the postal code item of the basic input screen.
void registerPostalCommands(CommandDispatcher &commands, WorkSession &session);

void zipToAddress(WorkSession &session);
void addressToZip(WorkSession &session);

} // namespace shell
