#pragma once
class PageContext;

// The About page: the program, its author, the product web site and the donation picture.
class AboutPage {
public:
    explicit AboutPage(PageContext& m) : m(m) {}
    void create_about_tab();
    void open_website();
    void open_donation();

private:
    PageContext& m;
};
