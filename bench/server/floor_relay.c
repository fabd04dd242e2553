/* The floor of the server benchmark: the least a server can do for the same
 * load, in C on one epoll thread. The same messages as vimba-server on
 * /ws ("play", "watch", "keys"; "joined" and "tone" back), each game the
 * same vimba on a pseudo-terminal of 80 x 25 with the same clock and
 * environment (tones and progress on descriptor 3; the game opens its
 * recording itself, where ours hands it the file), and every byte the game
 * writes sent as one binary frame, built once, to the player and each
 * spectator. No terminal model (a spectator gets the stream from when it
 * joins), no store, no limits, no checks beyond what keeps it running.
 * Loopback only.
 *
 * Usage: floor_relay PORT VIMBA DATADIR [CLOCK] */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

/* Relays pseudo-terminal games to WebSocket clients from one epoll loop. Every registered pointer
   leads to a struct or variable that starts with a kind, and main reads that int to pick the
   handler. Client bytes collect in a buffer, pass the HTTP upgrade once, then are cut into frames
   whose messages start a game, join one or type into it. Game output flows the other way, from
   terminal or tone socket to each viewer, queued per client when a socket is full. Ended games
   wait on a second list until the current batch of events is done. */
enum { kListener, kClient, kTerminal, kTones };

typedef struct Game Game;

/* kind must stay the first member: main reads it through the bare epoll pointer before it knows
   which struct it has. The same holds for Source. */
typedef struct {
    int kind, fd;
    int upgraded;
    Game* game;
    char in[8192];
    size_t inLen;
    /* Bytes the socket has not taken yet. While outLen is not zero the client is also registered
       for EPOLLOUT. */
    char* out;
    size_t outLen, outCap;
} Client;

typedef struct {
    int kind, fd;
    Game* game;
} Source;

/* Epoll holds the addresses of the two embedded Sources, so a Game must not be moved or freed
   while they are registered. pid becomes 0 once the game has ended. */
struct Game {
    Source terminal, tones;
    int pid;
    char id[17];
    Client* player;
    Client** viewers; /* the player first, then the spectators */
    size_t viewerCount, viewerCap;
    Game* next;
};

static int epollFd;
static const char* vimba;
static const char* dataDir;
static const char* clockText;
static Game* games;
static Game* ended;
static unsigned long long nextId;
static unsigned char readBuffer[10 + 65536]; /* room for a frame's header before the bytes */

/* A failed removal is tolerated; a failed add or change ends the process, since that descriptor
   would never be served. */
static void watch(int fd, void* what, unsigned events, int op) {
    struct epoll_event e = {.events = events, .data.ptr = what};
    if (epoll_ctl(epollFd, op, fd, &e) != 0 && op != EPOLL_CTL_DEL) {
        perror("floor_relay: epoll_ctl");
        exit(1);
    }
}

/* Tries the socket directly only when nothing is queued, since newer bytes would otherwise
   overtake older ones. If 400 of 1000 bytes are taken, the other 600 are queued and clientEvent
   sends them later. */
static void sendBytes(Client* c, const void* bytes, size_t n) {
    if (!c->outLen) {
        const ssize_t w = send(c->fd, bytes, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w == (ssize_t)n) return;
        if (w < 0 && errno != EAGAIN && errno != EINTR) {
            /* Closing and freeing the client here would change the viewer list while toViewers
               walks it. */
            shutdown(c->fd, SHUT_RDWR); /* its read sees the end and closes it */
            return;
        }
        if (w > 0) bytes = (const char*)bytes + w, n -= (size_t)w;
    }
    if (c->outLen + n > c->outCap) {
        c->outCap = (c->outLen + n) * 2;
        c->out = realloc(c->out, c->outCap);
        if (!c->out) abort();
    }
    memcpy(c->out + c->outLen, bytes, n);
    c->outLen += n;
    watch(c->fd, c, EPOLLIN | EPOLLOUT, EPOLL_CTL_MOD);
}

/* A frame's header just before its payload at p; returns where it starts. */
static unsigned char* frameAt(unsigned char* p, size_t n, int opcode) {
    /* The length takes the shortest of three forms, so the header is 2, 4 or 10 bytes and the
       caller must leave 10 free before p. A payload of 300 gives 126, 1, 44, as 300 = 1 * 256 +
       44. */
    if (n < 126) {
        p -= 2;
        p[1] = (unsigned char)n;
    } else if (n < 65536) {
        p -= 4;
        p[1] = 126;
        p[2] = (unsigned char)(n >> 8);
        p[3] = (unsigned char)n;
    } else {
        /* Of the callers, only a terminal read that fills all 65536 bytes gets here. */
        p -= 10;
        p[1] = 127;
        for (int i = 0; i < 8; i++) p[2 + i] = (unsigned char)((uint64_t)n >> (56 - 8 * i));
    }
    p[0] = (unsigned char)(0x80 | opcode);
    return p;
}

/* The text must fit in 512 bytes, as the copy is not bounded; the callers pass short literals or
   buffers of 128. */
static void sendText(Client* c, const char* text) {
    unsigned char frame[10 + 512];
    const size_t n = strlen(text);
    memcpy(frame + 10, text, n);
    unsigned char* start = frameAt(frame + 10, n, 1);
    sendBytes(c, start, (size_t)(frame + 10 + n - start));
}

static void toViewers(Game* g, const unsigned char* frame, size_t n) {
    for (size_t i = 0; i < g->viewerCount; i++) sendBytes(g->viewers[i], frame, n);
}

/* Sets both directions of the link: the game's list for output, and c->game for messages and for
   closeClient. Capacity goes 4, 8, 16. */
static void addViewer(Game* g, Client* c) {
    if (g->viewerCount == g->viewerCap) {
        g->viewerCap = g->viewerCap ? g->viewerCap * 2 : 4;
        g->viewers = realloc(g->viewers, g->viewerCap * sizeof *g->viewers);
        if (!g->viewers) abort();
    }
    g->viewers[g->viewerCount++] = c;
    c->game = g;
}

static void removeViewer(Game* g, Client* c) {
    for (size_t i = 0; i < g->viewerCount; i++)
        if (g->viewers[i] == c) {
            /* The last viewer fills the gap, so order is not kept: after the player leaves, a
               spectator may stand first. Tell the player by g->player, not by its index. */
            g->viewers[i] = g->viewers[--g->viewerCount];
            break;
        }
}

/* Needs g->id set, as the recording is named after it. On success both of the game's descriptors
   are registered with epoll; each failure returns before that, so the caller may free g at once. */
static int startGame(Game* g) {
    int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) return -1;
    char name[64];
    if (ptsname_r(terminal, name, sizeof name) != 0) return -1;
    const int side = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    int tones[2];
    /* SOCK_SEQPACKET keeps message boundaries, so one recv in tonesEvent returns one message of
       the game's. */
    if (side < 0 || socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, tones) != 0) return -1;
    const struct winsize size = {.ws_row = 25, .ws_col = 80};
    /* Size and modes are set before the fork, so the game finds them in place from its first
       instruction. */
    ioctl(side, TIOCSWINSZ, &size);
    struct termios modes;
    tcgetattr(side, &modes);
    cfmakeraw(&modes); /* no echo of keys sent before the game sets its modes */
    tcsetattr(side, TCSANOW, &modes);

    char record[32];
    snprintf(record, sizeof record, "%s.rec", g->id);
    /* Without a clock the NULL in the fourth place ends the list early, and the entries after it
       are not read. */
    char* arguments[] = {(char*)vimba, "--record", record, clockText ? "--clock" : NULL, (char*)clockText, NULL};
    char* environment[] = {"TERM=xterm-256color", "LANG=C.UTF-8",        "HOME=/nonexistent",
                           "VIMBA_SOUND=fd:3",    "VIMBA_PROGRESS=fd:3", "VIMBA_END_LINE=off", NULL};
    const int pid = fork();
    if (pid == 0) {
        /* Ignored signals stay ignored across execve, so the two that main ignores are put back to
           their defaults. */
        signal(SIGPIPE, SIG_DFL);
        signal(SIGCHLD, SIG_DFL);
        /* Only a session leader without a terminal can take one as its controlling terminal, so
           this comes before TIOCSCTTY. */
        setsid();
        ioctl(side, TIOCSCTTY, 0);
        /* Copies made by dup2 lack the close-on-exec flag, so 0 to 3 reach the game while the
           server's other descriptors close at execve. */
        dup2(side, 0);
        dup2(side, 1);
        dup2(side, 2);
        dup2(tones[1], 3);
        if (chdir(dataDir) == 0) execve(vimba, arguments, environment);
        /* Not exit, which would run the parent's exit handlers and flush its copied stdio buffers
           in the child. */
        _exit(127);
    }
    /* The parent must not keep this side open: the read on the terminal reports the game's end
       only when the last copy is closed. */
    close(side);
    close(tones[1]);
    if (pid < 0) {
        close(terminal);
        close(tones[0]);
        return -1;
    }
    fcntl(tones[0], F_SETFL, O_NONBLOCK);
    g->pid = pid;
    g->terminal = (Source){kTerminal, terminal, g};
    g->tones = (Source){kTones, tones[0], g};
    watch(terminal, &g->terminal, EPOLLIN, EPOLL_CTL_ADD);
    watch(tones[0], &g->tones, EPOLLIN, EPOLL_CTL_ADD);
    return 0;
}

/* Runs when the terminal reports its end. Spectators and player stay connected with no game, so
   each may then play or watch again. */
static void endGame(Game* g) {
    g->pid = 0;
    watch(g->terminal.fd, NULL, 0, EPOLL_CTL_DEL);
    watch(g->tones.fd, NULL, 0, EPOLL_CTL_DEL);
    close(g->terminal.fd);
    close(g->tones.fd);
    for (size_t i = 0; i < g->viewerCount; i++) g->viewers[i]->game = NULL;
    for (Game** p = &games; *p; p = &(*p)->next)
        if (*p == g) {
            *p = g->next;
            break;
        }
    g->next = ended; /* freed after this round of events, which may still name it */
    ended = g;
}

/* Searches live games only; endGame has already taken ended ones off this list. */
static Game* findGame(const char* id) {
    for (Game* g = games; g; g = g->next)
        if (!strcmp(g->id, id)) return g;
    return NULL;
}

/* The string value of "name" in a flat JSON object, unescaped into out. */
static int field(const char* json, const char* name, char* out, size_t cap) {
    char key[32];
    snprintf(key, sizeof key, "\"%s\":\"", name);
    const char* p = strstr(json, key);
    if (!p) return 0;
    p += strlen(key);
    size_t n = 0;
    /* One step writes at most three bytes, and the terminator needs a fourth. With a cap of 16, a
       plain value is cut after 12 characters. */
    for (; *p && *p != '"' && n + 4 < cap; p++) {
        if (*p != '\\') {
            out[n++] = *p;
            continue;
        }
        const char e = *++p;
        if (e == 'u') {
            unsigned code = 0;
            if (sscanf(p + 1, "%4x", &code) != 1) return 0;
            p += 4;
            if (code < 0x80) {
                out[n++] = (char)code;
            } else if (code < 0x800) {
                out[n++] = (char)(0xc0 | code >> 6);
                out[n++] = (char)(0x80 | (code & 63));
            } else {
                out[n++] = (char)(0xe0 | code >> 12);
                out[n++] = (char)(0x80 | (code >> 6 & 63));
                out[n++] = (char)(0x80 | (code & 63));
            }
        } else {
            out[n++] = e == 'r' ? '\r' : e == 'n' ? '\n' : e == 't' ? '\t' : e == 'b' ? '\b' : e == 'f' ? '\f' : e;
        }
    }
    out[n] = 0;
    return (int)n;
}

/* A client is in one game at a time: play and watch are ignored while it has one, and keys count
   only from that game's player. Other types are dropped without an answer. */
static void onMessage(Client* c, char* text) {
    char type[16], value[4096];
    if (!field(text, "type", type, sizeof type)) return;
    if (!strcmp(type, "play") && !c->game) {
        Game* g = calloc(1, sizeof *g);
        if (!g) abort();
        snprintf(g->id, sizeof g->id, "%016llx", nextId++);
        if (startGame(g) != 0) {
            free(g);
            sendText(c, "{\"type\":\"error\",\"message\":\"no game\"}");
            return;
        }
        g->next = games;
        games = g;
        g->player = c;
        /* The terminal is first read in a later event, so "joined" is sent or queued ahead of the
           game's first frame. */
        addViewer(g, c);
        char joined[128];
        snprintf(joined, sizeof joined, "{\"type\":\"joined\",\"game\":\"%s\",\"role\":\"player\",\"token\":\"\"}", g->id);
        sendText(c, joined);
    } else if (!strcmp(type, "watch") && !c->game) {
        Game* g = field(text, "game", value, sizeof value) ? findGame(value) : NULL;
        if (!g) {
            sendText(c, "{\"type\":\"error\",\"message\":\"no such live game\"}");
            return;
        }
        addViewer(g, c);
        char joined[128];
        snprintf(joined, sizeof joined, "{\"type\":\"joined\",\"game\":\"%s\",\"role\":\"spectator\"}", g->id);
        sendText(c, joined);
    } else if (!strcmp(type, "keys") && c->game && c->game->player == c) {
        const int n = field(text, "data", value, sizeof value);
        if (n > 0 && write(c->game->terminal.fd, value, (size_t)n) < 0) return;
    }
}

/* Called only from the client's own event. Epoll lists a descriptor at most once per wait, so no
   later entry of the batch points to the freed client. */
static void closeClient(Client* c) {
    if (c->game) {
        removeViewer(c->game, c);
        if (c->game->player == c) {
            c->game->player = NULL;
            /* The test keeps pid 0 away from kill, which would signal the server's own process
               group. Spectators keep getting output until the terminal ends. */
            if (c->game->pid > 0) kill(c->game->pid, SIGHUP); /* the game ends; its terminal's end removes it */
        }
    }
    close(c->fd);
    free(c->out);
    free(c);
}

/* Writes four characters for every three bytes begun, plus a terminator; the 20-byte digest gives
   28 characters, the last one '='. */
static void base64(const unsigned char* in, size_t n, char* out) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t o = 0;
    for (size_t i = 0; i < n; i += 3) {
        const unsigned v = (unsigned)in[i] << 16 | (i + 1 < n ? in[i + 1] << 8 : 0) | (i + 2 < n ? in[i + 2] : 0);
        out[o++] = digits[v >> 18 & 63];
        out[o++] = digits[v >> 12 & 63];
        out[o++] = i + 1 < n ? digits[v >> 6 & 63] : '=';
        out[o++] = i + 2 < n ? digits[v & 63] : '=';
    }
    out[o] = 0;
}

/* The HTTP upgrade; 0 while the request is not whole, -1 when refused. */
static int upgrade(Client* c) {
    /* Reads stop one byte short of the buffer's end, which leaves room for this terminator and for
       the one in clientFrames. */
    c->in[c->inLen] = 0;
    char* end = strstr(c->in, "\r\n\r\n");
    if (!end) return c->inLen < sizeof c->in - 1 ? 0 : -1;
    /* Header names are case-insensitive in HTTP. The 20 skipped below is the length of this
       pattern, line break included. */
    const char* key = strcasestr(c->in, "\r\nSec-WebSocket-Key:");
    if (!key) return -1;
    key += 20;
    while (*key == ' ') key++;
    char joined[128];
    size_t n = 0;
    while (key[n] && key[n] != '\r' && n < 60) n++;
    snprintf(joined, sizeof joined, "%.*s258EAFA5-E914-47DA-95CA-C5AB0DC85B11", (int)n, key);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    EVP_Digest(joined, strlen(joined), digest, &size, EVP_sha1(), NULL);
    char accept[64], answer[256];
    base64(digest, size, accept);
    snprintf(answer, sizeof answer,
             "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
             "Sec-WebSocket-Accept: %s\r\n\r\n",
             accept);
    sendBytes(c, answer, strlen(answer));
    /* Frames may arrive in the same read as the request; they move to the front, and clientEvent
       parses them straight away. */
    const size_t used = (size_t)(end + 4 - c->in);
    memmove(c->in, c->in + used, c->inLen - used);
    c->inLen -= used;
    c->upgraded = 1;
    return 1;
}

/* The client's whole frames in its buffer; -1 to close. */
static int clientFrames(Client* c) {
    size_t at = 0;
    /* Six bytes are the smallest client frame: two of header and four of mask. */
    while (c->inLen - at >= 6) {
        unsigned char* p = (unsigned char*)c->in + at;
        size_t length = p[1] & 127, head = 2;
        if (length == 127) return -1; /* no message of ours is that long */
        if (length == 126) {
            if (c->inLen - at < 8) break;
            length = (size_t)p[2] << 8 | p[3];
            head = 4;
        }
        /* A partial frame is left untouched until more bytes come, so the unmasking below runs
           exactly once on each payload. */
        if (c->inLen - at < head + 4 + length) break;
        const unsigned char* mask = p + head;
        unsigned char* payload = p + head + 4;
        for (size_t i = 0; i < length; i++) payload[i] ^= mask[i & 3];
        const int opcode = p[0] & 15;
        if (opcode == 8) return -1;
        if (opcode == 1) {
            /* The byte after the payload may already belong to the next frame, so it is saved
               while the terminator stands in its place. */
            const char kept = (char)payload[length];
            payload[length] = 0;
            onMessage(c, (char*)payload);
            payload[length] = (unsigned char)kept;
        }
        at += head + 4 + length;
    }
    memmove(c->in, c->in + at, c->inLen - at);
    c->inLen -= at;
    /* A buffer still full here holds a frame that can never be completed in it, so the client is
       closed. */
    return c->inLen < sizeof c->in - 1 ? 0 : -1;
}

/* Sends queued output first, then reads. closeClient frees c, so each call to it must be the last
   use of c. */
static void clientEvent(Client* c, unsigned events) {
    if (events & EPOLLOUT) {
        while (c->outLen) {
            const ssize_t n = send(c->fd, c->out, c->outLen, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
            if (n <= 0) {
                closeClient(c);
                return;
            }
            memmove(c->out, c->out + n, c->outLen - (size_t)n);
            c->outLen -= (size_t)n;
        }
        /* Epoll is level-triggered here: left registered, EPOLLOUT would wake the loop constantly
           while the socket has room. */
        if (!c->outLen) watch(c->fd, c, EPOLLIN, EPOLL_CTL_MOD);
    }
    if (!(events & (EPOLLIN | EPOLLHUP | EPOLLERR))) return;
    /* The room is never zero, because upgrade and clientFrames refuse a full buffer; a read of
       zero bytes would look like the client's end. */
    const ssize_t n = read(c->fd, c->in + c->inLen, sizeof c->in - 1 - c->inLen);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
        closeClient(c);
        return;
    }
    c->inLen += (size_t)n;
    if (!c->upgraded) {
        const int done = upgrade(c);
        if (done < 0) {
            closeClient(c);
            return;
        }
        if (done == 0) return;
    }
    if (clientFrames(c) < 0) closeClient(c);
}

static void terminalEvent(Game* g) {
    if (g->pid == 0) return;
    unsigned char* bytes = readBuffer + 10;
    const ssize_t n = read(g->terminal.fd, bytes, sizeof readBuffer - 10);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) { /* EIO: the game has ended */
        endGame(g);
        return;
    }
    /* The header goes into the 10 bytes before the data, so nothing is copied: 300 bytes read
       become a frame of 304 starting at readBuffer + 6. */
    unsigned char* frame = frameAt(bytes, (size_t)n, 2);
    toViewers(g, frame, (size_t)(bytes + n - frame));
}

static void tonesEvent(Game* g) {
    /* The terminal's event earlier in the same batch may have ended this game and closed this
       descriptor. */
    if (g->pid == 0) return;
    char line[128];
    const ssize_t n = recv(g->tones.fd, line, sizeof line - 1, MSG_DONTWAIT);
    if (n <= 0) return;
    line[n] = 0;
    int frequency;
    double seconds;
    if (sscanf(line, "tone %d %lf", &frequency, &seconds) != 2) return; /* progress lines: no lobby here */
    char text[128];
    snprintf(text, sizeof text, "{\"type\":\"tone\",\"frequency\":%d,\"seconds\":%g}", frequency, seconds);
    for (size_t i = 0; i < g->viewerCount; i++) sendText(g->viewers[i], text);
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: floor_relay PORT VIMBA DATADIR [CLOCK]\n");
        return 2;
    }
    vimba = argv[2];
    dataDir = argv[3];
    clockText = argc > 4 ? argv[4] : NULL;
    signal(SIGPIPE, SIG_IGN);
    signal(SIGCHLD, SIG_IGN); /* ended games are reaped by the kernel */
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in a = {.sin_family = AF_INET, .sin_port = htons((uint16_t)atoi(argv[1]))};
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, (struct sockaddr*)&a, sizeof a) != 0 || listen(listener, 4096) != 0) {
        perror("floor_relay: listen");
        return 1;
    }
    /* The digest's one-time set-up now, not in the first game's count. */
    unsigned char digest[EVP_MAX_MD_SIZE];
    EVP_Digest("", 0, digest, NULL, EVP_sha1(), NULL);
    epollFd = epoll_create1(EPOLL_CLOEXEC);
    /* The listener has no struct, so a plain int stands in for the leading kind that the dispatch
       reads. */
    int listenerKind = kListener;
    watch(listener, &listenerKind, EPOLLIN, EPOLL_CTL_ADD);
    fprintf(stderr, "floor_relay: listening on http://127.0.0.1:%s/\n", argv[1]);
    struct epoll_event events[256];
    for (;;) {
        const int k = epoll_wait(epollFd, events, 256, -1);
        /* An interrupted wait returns -1; the loop body is then skipped and the wait starts again. */
        for (int i = 0; i < k; i++) {
            const int kind = *(int*)events[i].data.ptr;
            if (kind == kListener) {
                /* One connection per event is enough, as epoll reports the listener again while
                   others wait. */
                const int fd = accept4(listener, NULL, NULL, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) continue;
                /* Without this, small frames could be held back until earlier data is
                   acknowledged, which would show as latency. */
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                Client* c = calloc(1, sizeof *c);
                if (!c) abort();
                c->kind = kClient;
                c->fd = fd;
                watch(fd, c, EPOLLIN, EPOLL_CTL_ADD);
            } else if (kind == kClient) {
                clientEvent(events[i].data.ptr, events[i].events);
            } else if (kind == kTerminal) {
                terminalEvent(((Source*)events[i].data.ptr)->game);
            } else {
                tonesEvent(((Source*)events[i].data.ptr)->game);
            }
        }
        /* No client points to these games any more, as endGame cleared the links, and the batch
           that could name their Sources is finished. */
        while (ended) {
            Game* g = ended;
            ended = g->next;
            free(g->viewers);
            free(g);
        }
    }
}
