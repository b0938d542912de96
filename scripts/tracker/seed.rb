# Seeds a fresh throwaway Redmine with the ids the ticket windows use. Run by
# scripts/tracker-server through `rails runner` after `db:migrate`.
keys = {}
File.readlines(File.join(__dir__, 'keys.env')).each do |line|
  next if line.start_with?('#') || !line.include?('=')
  name, value = line.strip.split('=', 2)
  keys[name] = value
end

Redmine::DefaultData::Loader.load('pt-BR')
Setting.rest_api_enabled = '1'
Setting.login_required = '1'
Setting.default_language = 'pt-BR'
Setting.host_name = '127.0.0.1'

def forced(record, id)
  record.id = id
  record.save!
  record
end

# The statuses the search offers beyond the default ones (1 Nova, 2 Em andamento, 3 Resolvida,
# 5 Fechada, 6 Rejeitada).
forced(IssueStatus.new(name: 'Pendente', is_closed: false), 7)
forced(IssueStatus.new(name: 'Pausada', is_closed: false), 8)

# Default trackers go first: their names would clash.
Tracker.destroy_all
new_status = IssueStatus.find(1)
core = Tracker::CORE_FIELDS
site = forced(Tracker.new(name: 'Ticket Cliente', default_status: new_status, core_fields: core), 40)
support = forced(Tracker.new(name: 'Suporte', default_status: new_status, core_fields: core), 15)
backlog = forced(Tracker.new(name: 'Backlog', default_status: new_status, core_fields: core), 8)
trackers = [site, support, backlog]

everything = Role.new(name: 'Equipe Completa', assignable: true)
everything.permissions = Redmine::AccessControl.permissions.map(&:name)
everything.save!

# Every status reachable from every other for every role.
roles = Role.where(builtin: 0).to_a
statuses = IssueStatus.all.to_a
roles.each do |role|
  trackers.each do |tracker|
    statuses.each do |from|
      statuses.each do |to|
        next if from == to
        WorkflowTransition.create!(role: role, tracker: tracker, old_status: from, new_status: to)
      end
    end
  end
end

[[4, 'Chave Empresa'], [5, 'Usuário'], [6, 'Email'], [7, 'Sistema']].each do |id, name|
  field = IssueCustomField.new(name: name, field_format: 'string', is_for_all: true, is_filter: true,
                               searchable: true, visible: true, trackers: trackers)
  forced(field, id)
end

# A token makes up its own value when created: the known one is written afterwards.
def api_key(user, value)
  Token.where(user_id: user.id, action: 'api').delete_all
  Token.create!(user: user, action: 'api').update_columns(value: value)
end

def account(id, login, first, last, mail, password: nil, admin: false, key: nil, locked: false)
  user = User.new(firstname: first, lastname: last, mail: mail, language: 'pt-BR')
  user.login = login
  user.admin = admin
  user.password = password || SecureRandom.hex(16)
  user.password_confirmation = user.password
  user.status = locked ? User::STATUS_LOCKED : User::STATUS_ACTIVE
  user.id = id
  user.save!
  api_key(user, key) if key
  user
end

admin = User.find_by_login('admin')
api_key(admin, keys['QV_TRACKER_ADMIN_KEY'])
admin.update!(must_change_passwd: false)

site_user = account(5, 'site.api', 'Integração', 'Clientes', 'site.api@example.com', key: keys['QV_TRACKER_SITE_KEY'])
watcher = account(17, 'suporte', 'Suporte', 'Bralto', 'suporte@example.com')
analyst = account(20, keys['QV_TRACKER_ANALYST_LOGIN'], 'Ana', 'Lívia Souza', 'analista@example.com',
                  password: keys['QV_TRACKER_ANALYST_PASSWORD'], key: keys['QV_TRACKER_ANALYST_KEY'])
outsider = account(21, keys['QV_TRACKER_OUTSIDER_LOGIN'], 'Ext', 'Erno', 'externo@example.com',
                   password: keys['QV_TRACKER_OUTSIDER_PASSWORD'])
developer = account(22, 'dev.joao', 'João', 'Araújo', 'joao@example.com')
former = account(23, 'antigo', 'Antigo', 'Colaborador', 'antigo@example.com', locked: true)

def project(id, name, identifier, trackers, parent: nil)
  p = Project.new(name: name, identifier: identifier, is_public: false, trackers: trackers)
  p.enabled_module_names = %w[issue_tracking]
  p.id = id
  p.save!
  p.set_parent!(parent) if parent
  p
end

internal = project(83, 'Desenvolvimento', 'desenvolvimento', [support, backlog])
tickets = project(124, 'Tickets de Clientes', 'tickets-clientes', [site])
modules = project(90, 'Módulos', 'modulos', [support, backlog], parent: internal)
station = project(91, 'Estação de Lotes', 'estacao-lotes', [support, backlog], parent: modules)
# More projects than one page of the listing holds.
extra = (1..105).map { |n| project(200 + n, format('Projeto Extra %03d', n), format('extra-%03d', n), [support]) }

def member(user, project, role)
  Member.create!(principal: user, project: project, roles: [role])
end

[internal, modules, station, tickets].each { |p| member(analyst, p, everything) }
member(analyst, extra.last, everything)
[internal, tickets].each { |p| member(site_user, p, everything) }
[internal, tickets].each { |p| member(watcher, p, everything) }
member(outsider, internal, everything)
member(developer, internal, everything)
member(former, internal, everything)
puts 'seeded'
