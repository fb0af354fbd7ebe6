// vantimor in a web page.
#include "app/vantimor.h"
#include "web/web_host.h"

int main() { vantimor::keepRunningOnPage(vantimor::runVantimor); }
