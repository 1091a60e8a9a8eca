/*
 * xdamage_count - counts what a window paints: the X server's damage reports for a window and
 * its subwindows, as events, frames and painted pixels.
 *
 * Usage: xdamage_count WINDOW-ID
 * Prints "ready" once it watches. Each SIGUSR1 prints one line of running totals:
 *   events <n> frames <n> pixels <n>
 * A frame is a burst of reports with less than 4 ms between them (a program at 60 frames a second
 * paints every 16 ms; one picture's rectangles arrive together). SIGTERM or SIGINT ends it.
 *
 * Build: cc -O2 -o xdamage_count xdamage_count.c -lX11 -lXdamage -lXfixes
 */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>

static volatile sig_atomic_t report = 0, done = 0;
static void on_usr1(int s) { (void)s; report = 1; }
static void on_term(int s) { (void)s; done = 1; }
static int ignore_errors(Display *d, XErrorEvent *e) { (void)d; (void)e; return 0; }

static void watch(Display *d, Window w, int depth) {
    XDamageCreate(d, w, XDamageReportRawRectangles);
    if (depth > 8) return;
    Window root, parent, *children = NULL;
    unsigned int n = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; i++) watch(d, children[i], depth + 1);
        if (children) XFree(children);
    }
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: xdamage_count WINDOW-ID\n");
        return 2;
    }
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "xdamage_count: cannot open the display\n");
        return 1;
    }
    int event_base, error_base;
    if (!XDamageQueryExtension(d, &event_base, &error_base)) {
        fprintf(stderr, "xdamage_count: the X server has no DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors); /* a subwindow may go away while it is watched */
    Window w = (Window)strtoul(argv[1], NULL, 0);
    watch(d, w, 0);
    XSync(d, False);
    struct sigaction sa = {0};
    sa.sa_handler = on_usr1;
    sigaction(SIGUSR1, &sa, NULL);
    sa.sa_handler = on_term;
    sigaction(SIGTERM, &sa, NULL);
    sigaction(SIGINT, &sa, NULL);
    printf("ready\n");
    fflush(stdout);
    unsigned long long events = 0, frames = 0, pixels = 0;
    Time last = 0;
    int fd = ConnectionNumber(d);
    while (!done) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != event_base + XDamageNotify) continue;
            XDamageNotifyEvent *de = (XDamageNotifyEvent *)&e;
            events++;
            pixels += (unsigned long long)de->area.width * de->area.height;
            if (frames == 0 || de->timestamp - last >= 4) frames++;
            last = de->timestamp;
        }
        if (report) {
            report = 0;
            printf("events %llu frames %llu pixels %llu\n", events, frames, pixels);
            fflush(stdout);
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        struct timeval tv = {0, 50000};
        if (select(fd + 1, &fds, NULL, NULL, &tv) < 0 && errno != EINTR) break;
    }
    XCloseDisplay(d);
    return 0;
}
