// The checker's helper around each run of a program that is not ours (learners/
// aislamiento.py builds its command lines). Two steps, one binary, libc calls only:
//
//   vigia fuera [--cgroup DIR]... [--fsize N] [--as N] [--uid U --gid G] [--exec PATH --informe FD]
//   -- ORDEN...
//     run by the checker: joins the run's cgroups, lowers the per-process limits (soft
//     and hard, never above what it inherited), drops root for uid U, then execs ORDEN
//     (bubblewrap, or the program itself where there is no sandbox). The checker's own
//     limits and cgroup stay untouched. With --exec, PATH is run with ORDEN as its argv
//     (where there is no sandbox), and "exec ERRNO" written on FD if it cannot be.
//
//   vigia dentro FD [--nproc N] [--solo] -- PROGRAMA ARGS...
//     the sandbox's first process (bwrap --as-pid-1, the init of its PID namespace, which
//     nothing inside can kill or stop): caps the processes of the run's user namespace,
//     starts the program under its filter (filtrar: no file locks, no ptrace of this
//     process, no user namespace, no file times; with --solo, no exec after the
//     program's own, each answered here: dejar), reaps whatever is
//     orphaned, and when the program ends writes on FD exactly how: "exit N", "signal N",
//     or "exec ERRNO" when it could not start. The program never holds FD, and cannot
//     reach it through this process (not dumpable, not traceable), so it cannot forge
//     that line. Where no filter can be installed it starts nothing and says why: a
//     sandbox without its filter is none.
#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/sched.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

[[noreturn]] void fallo(const char* que) {
    std::fprintf(stderr, "vigia: %s: %s\n", que, std::strerror(errno));
    std::_Exit(125);
}

long numero(const char* texto) {
    char* fin = nullptr;
    errno = 0;
    const long n = std::strtol(texto, &fin, 10);
    if (errno || fin == texto || *fin) {
        std::fprintf(stderr, "vigia: not a number: %s\n", texto);
        std::_Exit(125);
    }
    return n;
}

// Lowers a limit to `valor`, soft and hard (the program cannot raise it back), keeping a
// lower one it inherited.
void bajar(int recurso, long valor) {
    rlimit r{};
    if (getrlimit(recurso, &r) != 0) fallo("getrlimit");
    const auto v = static_cast<rlim_t>(valor);
    if (r.rlim_max == RLIM_INFINITY || v < r.rlim_max) r.rlim_max = v;
    if (r.rlim_cur == RLIM_INFINITY || r.rlim_cur > r.rlim_max) r.rlim_cur = r.rlim_max;
    if (setrlimit(recurso, &r) != 0) fallo("setrlimit");
}

void escribir(const char* ruta, const char* texto) {
    const int fd = open(ruta, O_WRONLY | O_CLOEXEC);
    if (fd < 0 || write(fd, texto, std::strlen(texto)) < 0) fallo(ruta);
    close(fd);
}

void informar(int fd, const char* que, int n) {
    char linea[64];
    const int largo = std::snprintf(linea, sizeof linea, "%s %d\n", que, n);
    if (write(fd, linea, static_cast<size_t>(largo)) < 0) {
        // The checker is gone: nobody to tell.
    }
}

int fuera(int argc, char** argv) {
    long uid = -1, gid = -1;
    const char* ejecutable = nullptr;
    int informe = -1;
    int i = 2;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; i += 2) {
        if (i + 1 >= argc) break;
        const char* opcion = argv[i];
        const char* valor = argv[i + 1];
        if (!std::strcmp(opcion, "--cgroup")) {
            char ruta[4096];
            std::snprintf(ruta, sizeof ruta, "%s/cgroup.procs", valor);
            escribir(ruta, "0");
        } else if (!std::strcmp(opcion, "--fsize")) {
            bajar(RLIMIT_FSIZE, numero(valor));
        } else if (!std::strcmp(opcion, "--as")) {
            bajar(RLIMIT_AS, numero(valor));
        } else if (!std::strcmp(opcion, "--uid")) {
            uid = numero(valor);
        } else if (!std::strcmp(opcion, "--exec")) {
            ejecutable = valor;
        } else if (!std::strcmp(opcion, "--informe")) {
            informe = static_cast<int>(numero(valor));
        } else if (!std::strcmp(opcion, "--gid")) {
            gid = numero(valor);
        } else {
            std::fprintf(stderr, "vigia: unknown option %s\n", opcion);
            return 125;
        }
    }
    if (i + 1 >= argc) {
        std::fprintf(stderr, "vigia: nothing to run\n");
        return 125;
    }
    bajar(RLIMIT_CORE, 0);
    if (gid >= 0 &&
        (setgroups(0, nullptr) != 0 ||
         setresgid(static_cast<gid_t>(gid), static_cast<gid_t>(gid), static_cast<gid_t>(gid)) != 0))
        fallo("setgid");
    if (uid >= 0 &&
        setresuid(static_cast<uid_t>(uid), static_cast<uid_t>(uid), static_cast<uid_t>(uid)) != 0)
        fallo("setuid");
    if (ejecutable) {
        if (informe >= 0 && fcntl(informe, F_SETFD, FD_CLOEXEC) != 0) fallo("report descriptor");
        execv(ejecutable, argv + i + 1);
        if (informe >= 0) informar(informe, "exec", errno);
        fallo(ejecutable);
    }
    execvp(argv[i + 1], argv + i + 1);
    fallo(argv[i + 1]);
}

// The program's filter (seccomp), a table per entry into the kernel: a 64-bit program may
// also call through the 32-bit one (x86's, or ARM's on a 64-bit ARM), whose numbers differ
// and are filtered too; x32's calls are all refused. What it refuses, and why:
//   - file locks (flock, fcntl's record locks: ENOLCK): the device nodes a sandbox shows
//     are the machine's own, and a lock on one would be seen by a run of another submission;
//   - ptrace of PID 1, this process (EPERM; its low half is the pid the kernel takes):
//     a program that traced it could make it write its report, or take the locks the
//     program is refused. (Its own children it may trace: LeakSanitizer does, at exit.)
//     Not dumpable, this process would refuse it anyway;
//   - a new user namespace (clone or unshare with CLONE_NEWUSER: EPERM), in which it would
//     be root and could mount memory-backed folders beyond every bound of the run; clone3,
//     whose flags are in memory the filter cannot read, fails with ENOSYS, as where the
//     kernel lacks it, so that the C library falls back to clone;
//   - setting a file's times (utimensat and the older calls: EPERM): the device nodes'
//     times are the machine's too, and /dev/null's, which anyone may set to now, would
//     carry a bit from one run to the next;
//   - with --solo, every exec after the program's own (below).
enum Destino : unsigned char {
    SIGUE,  // the next instruction
    PERMITIR,
    SIN_CERROJOS,  // ENOLCK
    PROHIBIDO,     // EPERM
    NO_EXISTE,     // ENOSYS
    AVISAR,        // to this process, which answers (solo)
    ORDEN_FCNTL,   // fcntl: refused when its command takes a lock
    TRAZA,         // ptrace: refused when it names PID 1
    BANDERAS,      // clone, unshare: refused when their flags ask for a user namespace
    DE32,          // the 32-bit entry's table
    DESTINOS
};

struct Regla {
    unsigned numero;
    Destino destino;
};

// A BPF program whose jumps name their destinations, placed where `aqui` says, and
// counted once it is whole (BPF counts a jump by the instructions it skips).
class Programa {
public:
    void cargar(unsigned desde) { poner(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, desde), SIGUE, SIGUE); }
    void si(unsigned op, unsigned valor, Destino si, Destino no = SIGUE) {
        poner(BPF_JUMP(BPF_JMP | op | BPF_K, valor, 0, 0), si, no);
    }
    void volver(unsigned accion) { poner(BPF_STMT(BPF_RET | BPF_K, accion), SIGUE, SIGUE); }
    void aqui(Destino d) { lugar[d] = n; }
    template <unsigned N>
    void reglas(const Regla (&r)[N]) {
        for (const Regla& una : r) si(BPF_JEQ, una.numero, una.destino);
    }
    // The program ready for the kernel; false if a jump is out of reach (a table too long).
    bool terminar(sock_fprog& filtro) {
        if (n > sizeof codigo / sizeof codigo[0]) return false;
        for (unsigned i = 0; i < n; ++i) {
            for (auto [d, salto] :
                 {std::pair{si_[i], &codigo[i].jt}, std::pair{no_[i], &codigo[i].jf}}) {
                if (d == SIGUE) continue;
                if (lugar[d] <= i || lugar[d] - i - 1 > 255) return false;
                *salto = static_cast<unsigned char>(lugar[d] - i - 1);
            }
        }
        filtro = {static_cast<unsigned short>(n), codigo};
        return true;
    }

private:
    void poner(sock_filter i, Destino si, Destino no) {
        if (n < sizeof codigo / sizeof codigo[0]) {
            codigo[n] = i;
            si_[n] = si;
            no_[n] = no;
        }
        ++n;  // past the end, terminar refuses it
    }
    sock_filter codigo[96]{};
    Destino si_[96]{}, no_[96]{};
    unsigned lugar[DESTINOS]{};
    unsigned n = 0;
};

// Each processor's numbers: its own entry's that differ (the calls that set a file's
// times: a 64-bit ARM has only utimensat), and its 32-bit entry's that differ.
struct De32 {
    unsigned unshare, execveat, utimes, futimesat, utimensat;
};
#if defined(__x86_64__)
constexpr bool conFiltro = true;
constexpr unsigned propia = AUDIT_ARCH_X86_64, de32 = AUDIT_ARCH_I386, x32 = 0x40000000;
constexpr De32 n32 = {310, 358, 271, 299, 320};
constexpr Regla tiempos[] = {{SYS_utime, PROHIBIDO},
                             {SYS_utimes, PROHIBIDO},
                             {SYS_futimesat, PROHIBIDO},
                             {SYS_utimensat, PROHIBIDO}};
#elif defined(__aarch64__)
constexpr bool conFiltro = true;
constexpr unsigned propia = AUDIT_ARCH_AARCH64, de32 = AUDIT_ARCH_ARM, x32 = 0xffffffff;
constexpr De32 n32 = {337, 387, 269, 326, 348};
constexpr Regla tiempos[] = {{SYS_utimensat, PROHIBIDO}};
#else
constexpr bool conFiltro = false;  // no table written for this processor: no sandbox
constexpr unsigned propia = 0, de32 = 0, x32 = 0;
constexpr De32 n32 = {};
constexpr Regla tiempos[] = {{0, PERMITIR}};
#endif

// Installs the filter on this process (its children inherit it); with `solo`, the exec
// calls wait for this process's answer on the descriptor returned (else -1). False where
// the kernel takes no such filter.
bool filtrar(bool solo, int& aviso) {
    if (!conFiltro) {
        errno = ENOSYS;
        return false;
    }
    const Destino exec = solo ? AVISAR : PERMITIR;
    // Numbers the same on both 32-bit entries: flock 143, fcntl 55, fcntl64 221, ptrace 26,
    // clone 120, execve 11, utime 30, utimensat_time64 412; clone3 is 435 everywhere.
    const Regla nativas[] = {{SYS_flock, SIN_CERROJOS}, {SYS_fcntl, ORDEN_FCNTL},
                             {SYS_ptrace, TRAZA},       {SYS_clone, BANDERAS},
                             {SYS_unshare, BANDERAS},   {435, NO_EXISTE},
                             {SYS_execve, exec},        {SYS_execveat, exec}};
    const Regla de32bits[] = {{143, SIN_CERROJOS},
                              {55, ORDEN_FCNTL},
                              {221, ORDEN_FCNTL},
                              {26, TRAZA},
                              {120, BANDERAS},
                              {n32.unshare, BANDERAS},
                              {435, NO_EXISTE},
                              {11, exec},
                              {n32.execveat, exec},
                              {30, PROHIBIDO},
                              {n32.utimes, PROHIBIDO},
                              {n32.futimesat, PROHIBIDO},
                              {n32.utimensat, PROHIBIDO},
                              {412, PROHIBIDO}};
    constexpr unsigned nr = offsetof(seccomp_data, nr), arch = offsetof(seccomp_data, arch);
    constexpr unsigned arg0 = offsetof(seccomp_data, args);  // args[0]'s low half
    constexpr unsigned arg1 = arg0 + sizeof(__u64);          // args[1]'s
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    Programa p;
    p.cargar(arch);
    p.si(BPF_JEQ, propia, SIGUE, DE32);
    p.cargar(nr);
    p.si(BPF_JGE, x32, PROHIBIDO);
    p.reglas(nativas);
    p.reglas(tiempos);
    p.volver(SECCOMP_RET_ALLOW);
    p.aqui(DE32);
    p.si(BPF_JEQ, de32, SIGUE, PERMITIR);
    p.cargar(nr);
    p.reglas(de32bits);
    p.volver(SECCOMP_RET_ALLOW);
    p.aqui(ORDEN_FCNTL);  // F_SETLK64 and F_SETLKW64 (13, 14) of a 32-bit entry too
    p.cargar(arg1);
    for (const int operacion : {F_SETLK, F_SETLKW, 13, 14, F_OFD_SETLK, F_OFD_SETLKW})
        p.si(BPF_JEQ, static_cast<unsigned>(operacion), SIN_CERROJOS);
    p.volver(SECCOMP_RET_ALLOW);
    p.aqui(TRAZA);
    p.cargar(arg1);
    p.si(BPF_JEQ, 1, PROHIBIDO);
    p.volver(SECCOMP_RET_ALLOW);
    p.aqui(BANDERAS);
    p.cargar(arg0);
    p.si(BPF_JSET, CLONE_NEWUSER, PROHIBIDO);
    p.aqui(PERMITIR);
    p.volver(SECCOMP_RET_ALLOW);
    p.aqui(SIN_CERROJOS);
    p.volver(SECCOMP_RET_ERRNO | ENOLCK);
    p.aqui(PROHIBIDO);
    p.volver(SECCOMP_RET_ERRNO | EPERM);
    p.aqui(NO_EXISTE);
    p.volver(SECCOMP_RET_ERRNO | ENOSYS);
    p.aqui(AVISAR);
    p.volver(SECCOMP_RET_USER_NOTIF);
    sock_fprog filtro{};
    if (!p.terminar(filtro) || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    const long hecho = syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                               solo ? SECCOMP_FILTER_FLAG_NEW_LISTENER : 0UL, &filtro);
    aviso = solo ? static_cast<int>(hecho) : -1;
    // Each exec waits for this process: where the kernel can (6.6 on), the two hand over
    // on one processor, sparing each run two wake-ups on a busy machine.
    constexpr unsigned long pasarEnElSitio = SECCOMP_IOW(4, __u64), sincronico = 1;
    if (aviso >= 0 && ioctl(aviso, pasarEnElSitio, sincronico) != 0) {
        // An older kernel: the answer comes all the same.
    }
    return hecho >= 0;
}

// One exec per run (--solo): the program's own, and none after it. The filter cannot
// count, and an exec allowed by its arguments' values (a path's address) could be met by
// a program that maps memory there, so each exec call waits for this process's answer
// (seccomp's user notification). It goes on while the child forked here has not yet
// become the program, which the exec pipe tells: open until an exec succeeds (the kernel
// closes it, close-on-exec, before the program's first instruction), so the call's
// arguments are still this process's own code's. It also goes on from /usr/bin/env, the
// interpreter of a `#!/usr/bin/env python3` script, which runs what that line names (the
// program itself, not yet started); nothing in the run can exec env again. Every other
// exec fails with EPERM.
constexpr char env[] = "/usr/bin/env";

bool dejar(const seccomp_notif& n, int aviso, int tubo) {
    pollfd abierto = {tubo, POLLIN, 0};
    if (tubo >= 0 && poll(&abierto, 1, 0) == 0) return true;  // still this process's code
    char ruta[64], exe[sizeof env + 1];
    std::snprintf(ruta, sizeof ruta, "/proc/%u/exe", n.pid);
    const ssize_t largo = readlink(ruta, exe, sizeof exe);
    // The notice still pending once the link is read: the pid was not another's.
    __u64 id = n.id;
    return largo == static_cast<ssize_t>(sizeof env - 1) &&
           !std::memcmp(exe, env, sizeof env - 1) &&
           ioctl(aviso, SECCOMP_IOCTL_NOTIF_ID_VALID, &id) == 0;
}

void responder(int aviso, int tubo) {
    union {
        seccomp_notif n;
        char holgura[512];  // a kernel's larger notice
    } pedido{};
    if (ioctl(aviso, SECCOMP_IOCTL_NOTIF_RECV, &pedido) != 0) return;  // its caller is gone
    seccomp_notif_resp respuesta{};
    respuesta.id = pedido.n.id;
    if (dejar(pedido.n, aviso, tubo))
        respuesta.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    else
        respuesta.error = -EPERM;
    if (ioctl(aviso, SECCOMP_IOCTL_NOTIF_SEND, &respuesta) != 0) {
        // Its caller is gone: nobody to answer.
    }
}

// What init does until the program ends: it learns from the exec pipe whether the program
// started, answers the exec calls (aviso, with --solo), reaps every orphan (SIGCHLD read
// from `senales`), and reports the program's end. Returns init's exit status.
int vigilar(int informe, pid_t hijo, int tubo, int aviso, int senales) {
    for (;;) {
        pollfd cuales[3] = {{senales, POLLIN, 0}, {tubo, POLLIN, 0}, {aviso, POLLIN, 0}};
        if (poll(cuales, 3, -1) < 0) {
            if (errno == EINTR) continue;
            fallo("poll");
        }
        if (cuales[1].revents) {
            int e = 0;
            ssize_t leido;
            while ((leido = read(tubo, &e, sizeof e)) < 0 && errno == EINTR) {
            }
            if (leido == static_cast<ssize_t>(sizeof e)) {
                informar(informe, "exec", e);
                return 127;
            }
            close(tubo);
            tubo = -1;  // the program runs
        }
        if (cuales[2].revents & POLLIN) responder(aviso, tubo);
        if (cuales[0].revents) {
            signalfd_siginfo leida;
            while (read(senales, &leida, sizeof leida) > 0) {
            }
            int estado = 0;
            pid_t uno;
            while ((uno = waitpid(-1, &estado, WNOHANG)) > 0) {
                // A stop is no end (the program may have asked to be traced by this process).
                if (uno != hijo || !(WIFEXITED(estado) || WIFSIGNALED(estado))) continue;
                if (WIFSIGNALED(estado)) {
                    informar(informe, "signal", WTERMSIG(estado));
                    return 128 + WTERMSIG(estado);
                }
                informar(informe, "exit", WEXITSTATUS(estado));
                return WEXITSTATUS(estado);  // the namespace and all that is left in it end here
            }
        }
    }
}

int dentro(int argc, char** argv) {
    if (argc < 4) return 125;
    const int fd = static_cast<int>(numero(argv[2]));
    bool solo = false;
    int i = 3;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (!std::strcmp(argv[i], "--nproc") && i + 1 < argc) {
            bajar(RLIMIT_NPROC, numero(argv[++i]));
        } else if (!std::strcmp(argv[i], "--solo")) {
            solo = true;
        } else {
            std::fprintf(stderr, "vigia: unknown option %s\n", argv[i]);
            return 125;
        }
    }
    if (i + 1 >= argc) return 125;
    char** mandato = argv + i + 1;
    if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) fallo("report descriptor");
    // Nothing of this process is the program's to open, read or trace (its descriptors,
    // the report's among them, its memory): not dumpable, its /proc files are root's of
    // the machine, which nobody in the run is.
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) fallo("prctl");
    int aviso = -1;
    if (!filtrar(solo, aviso)) {
        if (!conFiltro) {
            std::fprintf(stderr, "vigia: no seccomp filter is written for this processor\n");
            return 125;
        }
        fallo("seccomp");
    }
    // SIGCHLD read from a descriptor, blocked meanwhile (and unblocked for the program).
    sigset_t hijos, antes;
    sigemptyset(&hijos);
    sigaddset(&hijos, SIGCHLD);
    if (sigprocmask(SIG_BLOCK, &hijos, &antes) != 0) fallo("sigprocmask");
    const int senales = signalfd(-1, &hijos, SFD_CLOEXEC | SFD_NONBLOCK);
    if (senales < 0) fallo("signalfd");
    int tubo[2];  // the program's exec, or its errno when it failed
    if (pipe2(tubo, O_CLOEXEC) != 0) fallo("pipe");
    const pid_t hijo = fork();
    if (hijo < 0) {
        informar(fd, "exec", errno);
        return 125;
    }
    if (hijo == 0) {
        close(tubo[0]);
        if (aviso >= 0) close(aviso);
        sigprocmask(SIG_SETMASK, &antes, nullptr);
        execvp(mandato[0], mandato);
        const int e = errno;
        if (write(tubo[1], &e, sizeof e) < 0) {
        }
        _exit(127);
    }
    close(tubo[1]);
    return vigilar(fd, hijo, tubo[0], aviso, senales);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && !std::strcmp(argv[1], "fuera")) return fuera(argc, argv);
    if (argc >= 2 && !std::strcmp(argv[1], "dentro")) return dentro(argc, argv);
    std::fprintf(stderr, "vigia: used by the ejercicios checker only\n");
    return 125;
}
