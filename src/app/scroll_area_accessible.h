#pragma once

// Makes screen readers meet every scroll area as a plain widget whose children stay put: every
// child widget is listed, the scroll bar that hides included (with its invisible state), and an
// index past the end answers nothing. Safe to call often.
void install_scroll_area_accessible();
