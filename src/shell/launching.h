#pragma once

#include "installation.h"

#include <QString>

#include <optional>

// Handing requests to other programs of the desktop: the maker's web site, a customer's web address in
// the browser and a customer's mail address in the mail program. Each asks first and reports a failed
// start in fixed words. Addresses are built and checked here, so that a value typed into a customer's
// cell can only ever become the web or mail address it reads as.
namespace shell {

class CommandDispatcher;
class WorkSession;

enum class LaunchResult { Opened, Declined, Failed };

// The maker's name, the lead of the web-site question.
QString makerName();

// The address the browser is given for what a user typed: "http://" and "https://" addresses (any letter
// case) as they are, a host name such as "www.example.jp" (optionally with a port and a path) with
// "http://" in front. Anything else (other schemes, file paths, blanks or control characters inside)
// gives nothing.
std::optional<QString> browserUrl(const QString &address);

// The mailto: address for a mail address: "mailto:" in front unless the address begins with it in any
// letter case (kept as written); the rest percent-encoded, so that "?", "&", "#", "%" and line breaks can
// add no header or second address. Trailing blanks are removed first. Nothing for an address without
// an at sign.
std::optional<QString> mailtoUrl(const QString &address);

// The web-site question and the browser: lead + the fixed sentence, the extra line when given, the
// closing lines. The address goes through browserUrl; one it refuses counts as a failed start.
LaunchResult openWebPage(const QString &lead, const QString &address, const QString &extra);

// "web" and "wef": the maker's web site of the installation configuration.
LaunchResult openMakerSite(const InstallationConfig &installation);

// "mil": the mail program addressed to the address.
LaunchResult startMailer(const QString &address, const QString &extra = QString());

// "brw": the customer's web address in the browser.
LaunchResult openCustomerPage(const QString &address);

// "web", "hlp", "mil" and "brw" on the application's dispatcher.
void registerLaunchCommands(CommandDispatcher &commands, WorkSession &session);

} // namespace shell
