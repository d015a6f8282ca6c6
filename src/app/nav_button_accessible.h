#pragma once

// Makes screen readers meet every NavButton as a page tab: named after its page, selectable,
// selected while its page shows, with a press action that shows the page. Safe to call often.
void install_nav_button_accessible();
