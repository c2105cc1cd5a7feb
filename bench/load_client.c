// load_client: many callers at once, for the load benchmarks, at a cost far
// below the viewers' so that the figures are the program's and not the
// harness's. One thread, one epoll set, a bare ANSI-BBS screen per caller.
//
//   load_client door [options] -- PROGRAM [ARGS...]
//       starts N doors, each with one end of a socket pair as standard
//       input and output (the caller's link), the environment and working
//       directory as given to this program
//   load_client telnet --port P --parent PID [options]
//       connects N callers to 127.0.0.1:P and answers the telnet
//       negotiation as SyncTERM does; the viewers are PID's children
//
// The scenario: every caller waits for its first screen (--ready TEXT on
// it), then Enter; the entry screen is left idle; ROUNDS times a PgDn is
// sent to every caller at once and the next round waits until every caller
// has answered and the links have been quiet; F3 (the pick list), left
// idle; Esc and Esc, and every program should end. Figures as one JSON
// object on standard output. Options:
//   --sessions N    callers (100)
//   --rounds R      PgDn rounds (10)
//   --idle S        seconds of each idle interval (2)
//   --cpus LIST     the viewers' CPUs (door mode: set in each child); this
//                   program then keeps off them
//   --avoid LIST    CPUs this program keeps off (telnet mode)
//   --ready TEXT    a session is up once TEXT is on its screen
//   --counter       check the entry counter ("BBS nn of mm") after each round
//   --no-pick       no F3 phase (the stand-in has no pick list)
//   --hang-up       end by closing the links, not with Esc
//   --busy          in the PgDn rounds the callers poll without sleeping,
//                   so that no answer has to wake this program (a wake-up
//                   of an idle CPU, on a virtual machine an interrupt
//                   between CPUs, is charged to the viewer that answers)

#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { W = 80, H = 25 };
enum { IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240 };
enum { OPT_ECHO = 1, OPT_SGA = 3, OPT_TTYPE = 24, OPT_NAWS = 31 };

typedef struct {
    int fd;
    pid_t pid;
    int status;
    int reaped;
    int eof;
    // the screen
    unsigned char cells[H][W];
    int x, y, wrap;
    unsigned char last_glyph;
    // escape parser: 0 text, 1 after ESC, 2 in CSI, 3 one byte to skip
    int esc;
    char params[40];
    int nparams;
    // telnet parser: 0 data, 1 after IAC, 2 after a verb, 3 in SB, 4 IAC in SB
    int tn, verb;
    unsigned char sb[64];
    int nsb;
    // the key in flight
    double sent_at, first_at, last_at;
    long since_key;
    long bytes;
    int ready;
    int entries;  // from the counter after Enter
} Session;

static Session* sessions;
static int nsessions = 100;
static int telnet_mode;
static int epfd;
static double last_input_at;  // any caller's
static long idle_bytes;
static int counting_idle;
static int viewers_found;

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static void Die(const char* format, ...) {
    va_list args;
    va_start(args, format);
    fprintf(stderr, "load_client: ");
    vfprintf(stderr, format, args);
    fprintf(stderr, "\n");
    va_end(args);
    for (int i = 0; sessions && i < nsessions; ++i)
        if (sessions[i].pid > 0 && !sessions[i].reaped) kill(sessions[i].pid, SIGKILL);
    exit(2);
}

static void Send(Session* s, const void* data, size_t n) {
    const char* p = data;
    while (n > 0) {
        ssize_t w = send(s->fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno == EAGAIN) {  // keys and replies are small; a full link is a stuck caller
            struct timespec pause = {0, 100000};
            nanosleep(&pause, NULL);
            continue;
        }
        if (w <= 0) return;  // gone: seen as end of input
        p += w;
        n -= (size_t)w;
    }
}

// -- the caller's screen: what ANSI.SYS and SyncTERM's CTerm do with the
// sequences a door sends, as far as finding text on it needs.

static void LineFeed(Session* s) {
    if (s->y == H - 1) {
        memmove(s->cells[0], s->cells[1], (H - 1) * W);
        memset(s->cells[H - 1], ' ', W);
    } else {
        s->y++;
    }
}

static void Put(Session* s, unsigned char c) {
    s->cells[s->y][s->x] = c;
    s->last_glyph = c;
    if (s->x < W - 1) {
        s->x++;
    } else if (s->wrap) {
        s->x = 0;
        LineFeed(s);
    }
}

static int Param(const char* p, int index, int fallback) {
    for (int i = 0; i < index; ++i) {
        p = strchr(p, ';');
        if (!p) return fallback;
        ++p;
    }
    if (*p < '0' || *p > '9') return fallback;
    int v = atoi(p);
    return v > 0 ? v : fallback;
}

static int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

static void Csi(Session* s, char final) {
    const char* p = s->params;
    if (*p == '?') {  // of the modes only auto-wrap moves text
        if (!strcmp(p, "?7") && (final == 'h' || final == 'l')) s->wrap = final == 'h';
        return;
    }
    int n = Param(p, 0, 1);
    switch (final) {
    case 'H': case 'f':
        s->y = Clamp(Param(p, 0, 1), 1, H) - 1;
        s->x = Clamp(Param(p, 1, 1), 1, W) - 1;
        break;
    case 'A': s->y = Clamp(s->y - n, 0, H - 1); break;
    case 'B': s->y = Clamp(s->y + n, 0, H - 1); break;
    case 'C': s->x = Clamp(s->x + n, 0, W - 1); break;
    case 'D': s->x = Clamp(s->x - n, 0, W - 1); break;
    case 'G': s->x = Clamp(n, 1, W) - 1; break;
    case 'd': s->y = Clamp(n, 1, H) - 1; break;
    case 'J':
        if (Param(p, 0, 0) == 2) {
            memset(s->cells, ' ', sizeof s->cells);
            s->x = s->y = 0;
        }
        break;
    case 'K': memset(&s->cells[s->y][s->x], ' ', (size_t)(W - s->x)); break;
    case 'X': memset(&s->cells[s->y][s->x], ' ', (size_t)Clamp(n, 0, W - s->x)); break;
    case 'b':
        for (int i = 0; i < n; ++i) Put(s, s->last_glyph);
        break;
    case 'n':
        if (Param(p, 0, 0) == 6) {
            char reply[24];
            int len = snprintf(reply, sizeof reply, "\033[%d;%dR", s->y + 1, s->x + 1);
            Send(s, reply, (size_t)len);
        }
        break;
    default: break;  // SGR and the rest change no text
    }
}

static void Screen(Session* s, unsigned char c) {
    switch (s->esc) {
    case 1:
        if (c == '[') {
            s->esc = 2;
            s->nparams = 0;
            s->params[0] = 0;
        } else {
            s->esc = (c == '(' || c == ')') ? 3 : 0;
        }
        return;
    case 2:
        if (c >= 0x30 && c <= 0x3F) {
            if (s->nparams < (int)sizeof s->params - 1) {
                s->params[s->nparams++] = (char)c;
                s->params[s->nparams] = 0;
            }
        } else {
            s->esc = 0;
            Csi(s, (char)c);
        }
        return;
    case 3:
        s->esc = 0;
        return;
    }
    if (c == 0x1B) s->esc = 1;
    else if (c == '\r') s->x = 0;
    else if (c == '\n') LineFeed(s);
    else if (c == '\b') s->x = s->x > 0 ? s->x - 1 : 0;
    else if (c >= 0x20 && c != 0x7F) Put(s, c);
}

// -- telnet, as bench/../tests/e2e/telnet_service.py's BbsCaller answers it

static void Telnet(Session* s, unsigned char c) {
    switch (s->tn) {
    case 0:
        if (c == IAC) s->tn = 1;
        else Screen(s, c);
        return;
    case 1:
        if (c == IAC) { s->tn = 0; Screen(s, c); }
        else if (c >= WILL && c <= DONT) { s->verb = c; s->tn = 2; }
        else if (c == SB) { s->nsb = 0; s->tn = 3; }
        else s->tn = 0;
        return;
    case 2: {
        unsigned char answer[3] = {IAC, 0, c};
        s->tn = 0;
        if (s->verb == WILL) {
            answer[1] = (c == OPT_ECHO || c == OPT_SGA) ? DO : DONT;
            Send(s, answer, 3);
        } else if (s->verb == DO) {
            answer[1] = (c == OPT_NAWS || c == OPT_TTYPE) ? WILL : WONT;
            Send(s, answer, 3);
            if (c == OPT_NAWS) {
                const unsigned char naws[] = {IAC, SB, OPT_NAWS, 0, W, 0, H, IAC, SE};
                Send(s, naws, sizeof naws);
            }
        }
        return;
    }
    case 3:
        if (c == IAC) s->tn = 4;
        else if (s->nsb < (int)sizeof s->sb) s->sb[s->nsb++] = c;
        return;
    case 4:
        s->tn = c == SE ? 0 : 3;
        if (c == SE && s->nsb == 2 && s->sb[0] == OPT_TTYPE && s->sb[1] == 1) {
            const unsigned char is[] = {IAC, SB, OPT_TTYPE, 0, 's', 'y', 'n', 'c', 't', 'e', 'r', 'm', IAC, SE};
            Send(s, is, sizeof is);
        }
        return;
    }
}

static int Find(const Session* s, const char* text, int* column, int* row) {
    const size_t n = strlen(text);
    for (int r = 0; r < H; ++r) {
        const unsigned char* at = memmem(s->cells[r], W, text, n);
        if (at) {
            if (column) *column = (int)(at - s->cells[r]);
            if (row) *row = r;
            return 1;
        }
    }
    return 0;
}

// The entry counter "BBS nn of mm": nn, and mm in *of; 0 when not shown.
static int Counter(const Session* s, int* of) {
    int column, row;
    if (!Find(s, "BBS ", &column, &row) || column + 12 > W) return 0;
    const unsigned char* c = &s->cells[row][column + 4];
    if (memcmp(c + 2, " of ", 4) != 0) return 0;
    if (of) *of = (c[6] - '0') * 10 + (c[7] - '0');
    return (c[0] - '0') * 10 + (c[1] - '0');
}

// -- the event loop

static void Drain(Session* s) {
    unsigned char buffer[65536];
    for (;;) {
        ssize_t n = recv(s->fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) {
            s->eof = 1;
            epoll_ctl(epfd, EPOLL_CTL_DEL, s->fd, NULL);
            return;
        }
        const double now = Now();
        if (s->since_key == 0) s->first_at = now;
        s->last_at = now;
        last_input_at = now;
        s->since_key += n;
        s->bytes += n;
        if (counting_idle) idle_bytes += n;
        if (telnet_mode) {
            for (ssize_t i = 0; i < n; ++i) Telnet(s, buffer[i]);
        } else {
            for (ssize_t i = 0; i < n;) {
                // A run of glyphs that stays on its row goes in at once.
                ssize_t run = 0;
                if (s->esc == 0)
                    while (i + run < n && s->x + run < W - 1 && buffer[i + run] >= 0x20 && buffer[i + run] != 0x7F) ++run;
                if (run > 1) {
                    memcpy(&s->cells[s->y][s->x], &buffer[i], (size_t)run);
                    s->x += (int)run;
                    s->last_glyph = buffer[i + run - 1];
                    i += run;
                } else {
                    Screen(s, buffer[i++]);
                }
            }
        }
        if ((size_t)n < sizeof buffer) return;  // epoll says when there is more
    }
}

static int busy = 0, busy_now = 0;  // --busy, and whether it is in force

static void Serve(double seconds) {
    struct epoll_event events[256];
    const double end = Now() + seconds;
    for (;;) {
        const double left = end - Now();
        if (left <= 0) return;
        int n = epoll_wait(epfd, events, 256, busy_now ? 0 : (int)(left * 1000) + 1);
        for (int i = 0; i < n; ++i) Drain(&sessions[events[i].data.u32]);
    }
}

// Until every caller has answered (passes `done`) and no caller's bytes
// have come for `quiet` seconds; the callers that never did are counted.
static int Settle(int (*done)(const Session*), double quiet, double timeout, const char* what) {
    const double start = Now();
    for (;;) {
        Serve(0.01);
        int pending = 0;
        for (int i = 0; i < nsessions; ++i) pending += !sessions[i].eof && !done(&sessions[i]);
        const double now = Now();
        if (pending == 0 && now - last_input_at >= quiet) return 0;
        if (now - start > timeout) {
            fprintf(stderr, "load_client: %d callers never showed %s\n", pending, what);
            return pending;
        }
    }
}

static const char* ready_text = NULL;
static int AnsweredKey(const Session* s) { return s->since_key > 0; }
static int Ready(const Session* s) { return ready_text ? Find(s, ready_text, NULL, NULL) : s->bytes > 0; }

static double send_spread_total;  // over the PgDn rounds: first send to last, summed
static double send_spread_max;

static void SendAll(const char* key) {
    const double start = Now();
    for (int i = 0; i < nsessions; ++i) {
        Session* s = &sessions[i];
        if (s->eof) continue;
        s->since_key = 0;
        s->sent_at = Now();
        Send(s, key, strlen(key));
    }
    const double spread = Now() - start;
    send_spread_total += spread;
    if (spread > send_spread_max) send_spread_max = spread;
}

// -- the viewers' side, from /proc

typedef struct {
    double cpu_ns;      // schedstat: time on a CPU
    double minor_faults;  // stat: pages the kernel had to map in
    double voluntary;   // voluntary_ctxt_switches: each a wait that ended
    double pss_kib, rss_kib;
} Usage;

static int ReadFile(const char* path, char* buffer, size_t size) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    ssize_t n = read(fd, buffer, size - 1);
    close(fd);
    if (n < 0) return 0;
    buffer[n] = 0;
    return 1;
}

static double Field(const char* text, const char* name) {
    const char* at = strstr(text, name);
    return at ? atof(at + strlen(name)) : 0;
}

static Usage Measure(int memory) {
    Usage u = {0, 0, 0, 0, 0};
    char path[64], text[4096];
    for (int i = 0; i < nsessions; ++i) {
        const pid_t pid = sessions[i].pid;
        if (pid <= 0 || sessions[i].reaped) continue;
        snprintf(path, sizeof path, "/proc/%d/schedstat", pid);
        if (ReadFile(path, text, sizeof text)) u.cpu_ns += atof(text);
        snprintf(path, sizeof path, "/proc/%d/stat", pid);
        if (ReadFile(path, text, sizeof text)) {
            // minflt is the seventh field after the name.
            const char* at = strrchr(text, ')');
            unsigned long faults = 0;
            if (at && sscanf(at + 1, " %*c %*d %*d %*d %*d %*d %*u %lu", &faults) == 1) u.minor_faults += (double)faults;
        }
        snprintf(path, sizeof path, "/proc/%d/status", pid);
        if (ReadFile(path, text, sizeof text)) u.voluntary += Field(text, "\nvoluntary_ctxt_switches:");
        if (memory) {
            snprintf(path, sizeof path, "/proc/%d/smaps_rollup", pid);
            if (ReadFile(path, text, sizeof text)) {
                u.pss_kib += Field(text, "\nPss:");
                u.rss_kib += Field(text, "\nRss:");
            }
        }
    }
    return u;
}

// The viewers of telnet mode: the activator's children.
static void FindChildren(pid_t parent) {
    DIR* proc = opendir("/proc");
    struct dirent* e;
    int found = 0;
    pid_t* pids = calloc((size_t)nsessions, sizeof *pids);
    char path[64], text[512];
    while (proc && (e = readdir(proc)) && found < nsessions) {
        const int pid = atoi(e->d_name);
        if (pid <= 0) continue;
        snprintf(path, sizeof path, "/proc/%d/stat", pid);
        if (!ReadFile(path, text, sizeof text)) continue;
        const char* close_paren = strrchr(text, ')');
        int ppid = 0;
        char state;
        if (close_paren && sscanf(close_paren + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            pids[found++] = pid;
    }
    if (proc) closedir(proc);
    // Which viewer serves which caller does not matter for sums.
    for (int i = 0; i < nsessions; ++i) sessions[i].pid = i < found ? pids[i] : 0;
    free(pids);
    viewers_found = found;
}

// -- figures

static int CompareDoubles(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

static double Percentile(double* values, int n, double p) {
    if (n == 0) return -1;
    int index = (int)(p / 100 * (n - 1) + 0.5);
    return values[index < n ? index : n - 1];
}

static void PrintLatencies(const char* name, double* values, int n) {
    qsort(values, (size_t)n, sizeof *values, CompareDoubles);
    printf("  \"%s\": {\"n\": %d, \"p50\": %.3f, \"p95\": %.3f, \"p99\": %.3f, \"max\": %.3f},\n", name, n,
           1e3 * Percentile(values, n, 50), 1e3 * Percentile(values, n, 95), 1e3 * Percentile(values, n, 99),
           1e3 * Percentile(values, n, 100));
}

static void ParseCpus(const char* list, cpu_set_t* set) {
    CPU_ZERO(set);
    char* copy = strdup(list);
    for (char* part = strtok(copy, ","); part; part = strtok(NULL, ",")) {
        int a, b;
        if (sscanf(part, "%d-%d", &a, &b) == 2) {
            for (int c = a; c <= b; ++c) CPU_SET(c, set);
        } else {
            CPU_SET(atoi(part), set);
        }
    }
    free(copy);
}

static void KeepOff(const cpu_set_t* theirs) {
    cpu_set_t mine;
    if (sched_getaffinity(0, sizeof mine, &mine) != 0) return;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, theirs)) CPU_CLR(c, &mine);
    if (CPU_COUNT(&mine) > 0) sched_setaffinity(0, sizeof mine, &mine);
}

static double IdleWakeups(double seconds, double* cpu_fraction, long* bytes) {
    Serve(0.3);  // the last frame's own wake-ups out of the interval
    idle_bytes = 0;
    counting_idle = 1;
    const Usage before = Measure(0);
    const double t0 = Now();
    Serve(seconds);
    const Usage after = Measure(0);
    const double elapsed = Now() - t0;
    counting_idle = 0;
    *bytes = idle_bytes;
    *cpu_fraction = (after.cpu_ns - before.cpu_ns) / 1e9 / elapsed / nsessions;
    return (after.voluntary - before.voluntary) / elapsed / nsessions;
}

// This program's own user time (system = 0) or system time (1), seconds.
static double ClientCpu(int system) {
    struct rusage r;
    getrusage(RUSAGE_SELF, &r);
    const struct timeval t = system ? r.ru_stime : r.ru_utime;
    return (double)t.tv_sec + (double)t.tv_usec / 1e6;
}

int main(int argc, char** argv) {
    if (argc < 2) Die("usage: load_client door|telnet [options] [-- PROGRAM ARGS...]");
    telnet_mode = strcmp(argv[1], "telnet") == 0;
    if (!telnet_mode && strcmp(argv[1], "door") != 0) Die("door or telnet, not %s", argv[1]);
    int rounds = 10, port = 0, check_counter = 0, pick = 1, hang_up = 0;
    double idle = 2;
    pid_t parent = 0;
    const char* cpus = NULL;
    const char* avoid = NULL;
    char** program = NULL;
    for (int i = 2; i < argc; ++i) {
        const char* a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : NULL;
        if (!strcmp(a, "--")) { program = &argv[i + 1]; break; }
        if (!strcmp(a, "--counter")) { check_counter = 1; continue; }
        if (!strcmp(a, "--no-pick")) { pick = 0; continue; }
        if (!strcmp(a, "--hang-up")) { hang_up = 1; continue; }
        if (!strcmp(a, "--busy")) { busy = 1; continue; }
        if (!v) Die("%s wants a value", a);
        if (!strcmp(a, "--sessions")) nsessions = atoi(v);
        else if (!strcmp(a, "--rounds")) rounds = atoi(v);
        else if (!strcmp(a, "--idle")) idle = atof(v);
        else if (!strcmp(a, "--cpus")) cpus = v;
        else if (!strcmp(a, "--avoid")) avoid = v;
        else if (!strcmp(a, "--ready")) ready_text = v;
        else if (!strcmp(a, "--port")) port = atoi(v);
        else if (!strcmp(a, "--parent")) parent = atoi(v);
        else Die("unknown option %s", a);
        ++i;
    }
    if (nsessions <= 0) Die("--sessions must be positive");
    if (telnet_mode ? port <= 0 : !program || !*program) Die("telnet wants --port, door a program after --");

    struct rlimit files;
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < (rlim_t)nsessions + 64) {
        files.rlim_cur = files.rlim_max < (rlim_t)nsessions + 64 ? files.rlim_max : (rlim_t)nsessions + 64;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    signal(SIGPIPE, SIG_IGN);
    epfd = epoll_create1(EPOLL_CLOEXEC);
    sessions = calloc((size_t)nsessions, sizeof *sessions);
    cpu_set_t viewer_cpus;
    if (cpus) ParseCpus(cpus, &viewer_cpus);
    if (avoid || cpus) {
        cpu_set_t off;
        ParseCpus(avoid ? avoid : cpus, &off);
        KeepOff(&off);
    }

    const double started = Now();
    for (int i = 0; i < nsessions; ++i) {
        Session* s = &sessions[i];
        memset(s->cells, ' ', sizeof s->cells);
        s->wrap = 1;
        if (telnet_mode) {
            s->fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            struct sockaddr_in to = {.sin_family = AF_INET, .sin_port = htons((uint16_t)port)};
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (s->fd < 0 || connect(s->fd, (struct sockaddr*)&to, sizeof to) != 0)
                Die("caller %d cannot connect: %s", i, strerror(errno));
            const int one = 1;
            setsockopt(s->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        } else {
            int pair[2];
            if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) Die("socketpair: %s", strerror(errno));
            const pid_t pid = fork();
            if (pid < 0) Die("fork: %s", strerror(errno));
            if (pid == 0) {
                if (cpus) sched_setaffinity(0, sizeof viewer_cpus, &viewer_cpus);
                dup2(pair[1], 0);
                dup2(pair[1], 1);
                const int null = open("/dev/null", O_WRONLY);
                if (null >= 0) dup2(null, 2);
                execvp(program[0], program);
                _exit(127);
            }
            close(pair[1]);
            s->fd = pair[0];
            s->pid = pid;
        }
        fcntl(s->fd, F_SETFL, fcntl(s->fd, F_GETFL) | O_NONBLOCK);
        struct epoll_event e = {.events = EPOLLIN, .data.u32 = (uint32_t)i};
        epoll_ctl(epfd, EPOLL_CTL_ADD, s->fd, &e);
    }
    int failed = Settle(Ready, 0.3, 120, "their first screen");
    const double all_up = Now() - started;
    if (telnet_mode) FindChildren(parent);

    // Enter: the entry screen; its idle, and the memory.
    SendAll("\r");
    failed += Settle(AnsweredKey, 0.2, 60, "an answer to Enter");
    int wrong = 0;
    for (int i = 0; i < nsessions && check_counter; ++i) {
        if (Counter(&sessions[i], &sessions[i].entries) != 1 || sessions[i].entries < 1) ++wrong;
    }
    const Usage memory = Measure(1);
    double entry_cpu, pick_cpu = -1, pick_wakeups = -1;
    long entry_bytes, pick_bytes = -1;
    const double entry_wakeups = IdleWakeups(idle, &entry_cpu, &entry_bytes);

    // PgDn rounds.
    double* first = calloc((size_t)nsessions * rounds, sizeof *first);
    double* last = calloc((size_t)nsessions * rounds, sizeof *last);
    int nfirst = 0, nlast = 0, unanswered = 0;
    const Usage before = Measure(0);
    send_spread_total = send_spread_max = 0;
    const double client_user = ClientCpu(0), client_system = ClientCpu(1);
    busy_now = busy;
    for (int r = 0; r < rounds; ++r) {
        SendAll("\033[U");
        unanswered += Settle(AnsweredKey, 0.1, 30, "an answer to PgDn");
        for (int i = 0; i < nsessions; ++i) {
            Session* s = &sessions[i];
            if (s->since_key == 0) continue;
            first[nfirst++] = s->first_at - s->sent_at;
            last[nlast++] = s->last_at - s->sent_at;
            if (check_counter && s->entries > 0 && Counter(s, NULL) != (r + 1) % s->entries + 1) {
                if (getenv("LOAD_DEBUG")) fprintf(stderr, "session %d round %d: %d of %d\n", i, r, Counter(s, NULL), s->entries);
                ++wrong;
            }
        }
    }
    busy_now = 0;
    const Usage after = Measure(0);
    const double spread_mean = send_spread_total / rounds, spread_max = send_spread_max;
    const double client_user_s = ClientCpu(0) - client_user, client_system_s = ClientCpu(1) - client_system;

    if (pick) {
        SendAll("\033OR");
        failed += Settle(AnsweredKey, 0.3, 60, "the pick list");
        pick_wakeups = IdleWakeups(idle, &pick_cpu, &pick_bytes);
        SendAll("\033");  // the pick list closes (after the Esc delay)
        failed += Settle(AnsweredKey, 0.6, 60, "the pick list closed");
    }
    if (!hang_up) SendAll("\033");
    const double end = hang_up ? Now() : Now() + 10;
    for (;;) {
        int open = 0;
        for (int i = 0; i < nsessions; ++i) open += !sessions[i].eof;
        if (open == 0 || Now() > end) break;
        Serve(0.05);
    }
    int eofs = 0;
    for (int i = 0; i < nsessions; ++i) {
        eofs += sessions[i].eof;
        close(sessions[i].fd);  // a program still running sees its caller hang up
    }

    int exit_zero = 0, killed = 0;
    if (!telnet_mode) {
        const double deadline = Now() + 5;
        int left = nsessions;
        while (left > 0 && Now() < deadline) {
            left = 0;
            for (int i = 0; i < nsessions; ++i) {
                Session* s = &sessions[i];
                if (s->reaped) continue;
                if (waitpid(s->pid, &s->status, WNOHANG) == s->pid) s->reaped = 1;
                else ++left;
            }
            if (left) Serve(0.02);
        }
        for (int i = 0; i < nsessions; ++i) {
            Session* s = &sessions[i];
            if (!s->reaped) {
                kill(s->pid, SIGKILL);
                waitpid(s->pid, &s->status, 0);
                s->reaped = 1;
                ++killed;
            } else if (WIFEXITED(s->status) && WEXITSTATUS(s->status) == 0) {
                ++exit_zero;
            }
        }
    }

    const double keys = (double)nsessions * rounds;
    printf("{\n");
    printf("  \"sessions\": %d,\n  \"rounds\": %d,\n", nsessions, rounds);
    printf("  \"busy callers\": %s,\n", busy ? "true" : "false");
    printf("  \"all up s\": %.2f,\n", all_up);
    printf("  \"viewer processes\": %d,\n", telnet_mode ? viewers_found : nsessions);
    printf("  \"callers never answered\": %d,\n  \"PgDn unanswered\": %d,\n", failed, unanswered);
    printf("  \"wrong counter\": %d,\n", wrong);
    printf("  \"links ended after Esc\": %d,\n", eofs);
    if (!telnet_mode) printf("  \"exit status 0\": %d,\n  \"killed at the end\": %d,\n", exit_zero, killed);
    printf("  \"Pss per session KiB\": %.0f,\n  \"Rss per session KiB\": %.0f,\n", memory.pss_kib / nsessions,
           memory.rss_kib / nsessions);
    printf("  \"CPU per key us\": %.1f,\n", (after.cpu_ns - before.cpu_ns) / 1e3 / keys);
    printf("  \"page faults per key\": %.2f,\n", (after.minor_faults - before.minor_faults) / keys);
    printf("  \"wake-ups per key\": %.2f,\n", (after.voluntary - before.voluntary) / keys);
    printf("  \"client CPU per key us\": {\"user\": %.1f, \"system\": %.1f},\n", client_user_s * 1e6 / keys,
           client_system_s * 1e6 / keys);
    printf("  \"idle entry screen\": {\"wakeups per s\": %.3f, \"cpu fraction\": %.6f, \"bytes\": %ld},\n",
           entry_wakeups, entry_cpu, entry_bytes);
    printf("  \"idle pick list\": {\"wakeups per s\": %.3f, \"cpu fraction\": %.6f, \"bytes\": %ld},\n",
           pick_wakeups, pick_cpu, pick_bytes);
    printf("  \"PgDn sent to all within ms\": {\"mean\": %.2f, \"max\": %.2f},\n", spread_mean * 1e3,
           spread_max * 1e3);
    PrintLatencies("first byte ms", first, nfirst);
    PrintLatencies("last byte ms", last, nlast);
    printf("  \"end\": true\n}\n");
    return 0;
}
