#pragma once
// Module-wide alert-suppression flags, one per alert site. They start false;
// only the alert service sets them, through the reference it is given.
namespace ImporterVexel {

extern bool suppressCreateAlert;
extern bool suppressExceptionAlert;
extern bool suppressOtherAlert;

}  // namespace ImporterVexel
